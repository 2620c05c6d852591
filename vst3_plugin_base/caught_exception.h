// What a host-called entry answers for an exception it caught: a result code, so that no C++
// exception crosses the module boundary.
#pragma once

#include <pluginterfaces/base/funknown.h>

#include <new>

namespace Tarnwick
{

// Only inside a catch block: kOutOfMemory for std::bad_alloc, kInternalError for anything else.
inline Steinberg::tresult resultOfCaughtException() noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return Steinberg::kOutOfMemory;
    }
    catch (...)
    {
        return Steinberg::kInternalError;
    }
}

// The result of `call`, or the answer to what it threw.
template <class Call>
Steinberg::tresult resultOfGuardedCall(Call&& call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        return resultOfCaughtException();
    }
}

} // namespace Tarnwick

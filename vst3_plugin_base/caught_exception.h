// What a host-called entry answers for an exception it caught: a result code, so that no C++
// exception crosses the module boundary.
#pragma once

#include <pluginterfaces/base/funknown.h>

#include <new>
#include <type_traits>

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

// The result of `call`; when it throws, what `failed` answers instead. `failed` runs inside the
// catch block (it may ask resultOfCaughtException()) and must not throw itself. A caller that has
// no answer for a failure passes `[] {}`.
template <class Call, class Failed>
auto guarded(Call&& call, Failed&& failed) noexcept
    -> std::common_type_t<decltype(call()), decltype(failed())>
{
    try
    {
        return call();
    }
    catch (...)
    {
        return failed();
    }
}

// The result of `call`, or the answer to what it threw.
template <class Call>
Steinberg::tresult resultOfGuardedCall(Call&& call) noexcept
{
    return guarded(call, resultOfCaughtException);
}

} // namespace Tarnwick

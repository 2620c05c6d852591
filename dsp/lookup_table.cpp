/*
 * Constructs the table's three forms; checkedSize asserts a non-negative size and, with assertions
 * off, turns a negative one into 0.
 */
#include "dsp/lookup_table.h"

namespace
{
int checkedSize(int size)
{
    assert(size >= 0);
    return size > 0 ? size : 0;
}
} // namespace

// owned_ can be sized from size_ here only because size_ is declared before it.
CLookupTable::CLookupTable(int size)
    : size_(checkedSize(size))
    , owned_(new double[size_]())
    , data_(owned_.get())
{
}

CLookupTable::CLookupTable(int size, Unfilled)
    : size_(checkedSize(size))
    , owned_(new double[size_])
    , data_(owned_.get())
{
}

CLookupTable::CLookupTable(int size, HeaderOnly)
    : size_(checkedSize(size))
    , owned_()
    , data_(nullptr)
{
}

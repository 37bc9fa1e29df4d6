#pragma once

#include <memory>

// Objects of the service interfaces end through their own release(); owners
// hold them in a unique_ptr whose deleter calls it.
struct ReleaseDeleter
{
    template<class T>
    void operator()(T *object) const
    {
        if (object)
            object->release();
    }
};

template<class T>
using ReleasePtr = std::unique_ptr<T, ReleaseDeleter>;

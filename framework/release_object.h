// The one way a reference-counted platform object is let go: released and
// its pointer cleared at once, so that a second release does nothing.
#pragma once

#include <stddef.h>

template <class T> void ReleaseObject(T*& pObject)
{
    if (pObject)
    {
        pObject->Release();
        pObject = NULL;
    }
}

#pragma once

#include <functional>

/** Calls hook when one is set: the editor's parts leave a hook empty when nothing has to follow their change. */
inline void callIfSet (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

#pragma once

#include "core/change_notifier.h"

// Marks one controller operation: counts it in `depth` and notifies when it starts and when it ends, so
// an operation that runs another stays loading until the outer one ends.
class LoadingScope final
{
public:
    LoadingScope(ChangeNotifier &owner, int &depth)
        : m_owner(owner)
        , m_depth(depth)
    {
        ++m_depth;
        m_owner.notifyListeners();
    }
    ~LoadingScope()
    {
        --m_depth;
        m_owner.notifyListeners();
    }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    ChangeNotifier &m_owner;
    int &m_depth;
};

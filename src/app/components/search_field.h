#pragma once

#include <QLineEdit>
#include <QTimer>

#include <functional>

// The list search field: 300 × 42 with a magnifier in front. Every change of the text is reported; with
// a debounce, a burst of typing is reported once, `debounceMs` after the last key.
class SearchField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    SearchField(const QString &hint, std::function<void(const QString &)> onChanged,
                QWidget *parent = nullptr, int debounceMs = 0);

    // Reports a change still waiting for its debounce at once.
    void flush();
    bool isPending() const { return m_debounce.isActive(); }

private:
    std::function<void(const QString &)> m_onChanged;
    QTimer m_debounce;
};

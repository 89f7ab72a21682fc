#pragma once

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace runner::plugins {

// A dialog owned by one message: deleted once the message is answered, unless its window took it first.
template<typename Dialog> class DialogPtr final
{
public:
    explicit DialogPtr(Dialog *dialog)
        : m_dialog(dialog)
    {}
    ~DialogPtr()
    {
        if (m_dialog)
            m_dialog->deleteLater();
    }
    DialogPtr(const DialogPtr &) = delete;
    DialogPtr &operator=(const DialogPtr &) = delete;

    Dialog *get() const { return m_dialog.data(); }
    Dialog *operator->() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};

// Shows the dialog window-modal without a nested event loop; true when the user accepted it.
inline QCoro::Task<bool> runDialog(QDialog *dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

} // namespace runner::plugins

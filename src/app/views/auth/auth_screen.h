#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class BusySpinner;
class ErrorBanner;
class LabeledField;
class QLabel;
class QPushButton;

// What the window shows while nobody is signed in: one card with a brand panel and a form that signs in
// or registers, plus the Google button. It hands what was typed to AuthService and shows the message
// that comes back; the root view replaces it once someone is signed in.
class AuthScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthScreen)

public:
    enum class Mode
    {
        SignIn,
        Register
    };

    explicit AuthScreen(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool isBusy() const { return m_busy; }
    QString errorText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _signIn();
    QCoro::Task<> _register();
    QCoro::Task<> _signInWithGoogle();
    void _setBusy(bool busy);
    void _setError(const QString &message);
    void _updateMode();
    QWidget *_buildBrandPanel();
    QWidget *_buildFormPanel();

    Mode m_mode = Mode::SignIn;
    bool m_busy = false;

    QPushButton *m_signInTab = nullptr;
    QPushButton *m_registerTab = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_subheading = nullptr;
    ErrorBanner *m_error = nullptr;
    QWidget *m_signInFields = nullptr;
    QWidget *m_registerFields = nullptr;
    LabeledField *m_signInUsername = nullptr;
    LabeledField *m_signInPassword = nullptr;
    LabeledField *m_fullName = nullptr;
    LabeledField *m_registerUsername = nullptr;
    LabeledField *m_registerPassword = nullptr;
    LabeledField *m_confirm = nullptr;
    QPushButton *m_submit = nullptr;
    BusySpinner *m_spinner = nullptr;
    QPushButton *m_switchLink = nullptr;
    QPushButton *m_google = nullptr;
    QLabel *m_googleText = nullptr;
    QPushButton *m_cancelGoogle = nullptr;
};

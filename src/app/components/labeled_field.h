#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

// A labelled single-line field with an icon at its start; a password field hides its text with "•" and
// may carry an eye button that shows or hides it.
class LabeledField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabeledField)

public:
    enum class Kind
    {
        Text,
        Password,
        PasswordWithToggle
    };

    LabeledField(const QString &label, const QString &hint, const QString &icon, Kind kind,
                 QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    bool isObscured() const;
    // The eye button; none unless the kind has one.
    QAction *toggleAction() const { return m_toggle; }

private:
    void updateToggle();

    QLabel *m_label;
    QLineEdit *m_edit;
    QAction *m_toggle = nullptr;
};

// A light-red box with an error icon and the message in red; hidden while there is no message.
class ErrorBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorBanner)

public:
    explicit ErrorBanner(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *m_text;
};

#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

// The root view: rebuilt when the language controller notifies; its home follows AuthService: the
// sign-in screen while nobody is signed in, the workspace otherwise, or an error screen when the store
// cannot be opened.
class BusinessApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessApp)

public:
    static constexpr const char *kTitle = "Korvane Trade Desk - Business Management Software";

    explicit BusinessApp(QWidget *parent = nullptr);

    // The widget the home currently shows.
    QWidget *home() const { return m_home.data(); }

private:
    void rebuild();
    void retryStore();
    QWidget *buildHome();

    QStackedLayout *m_stack;
    QPointer<QWidget> m_home;
};

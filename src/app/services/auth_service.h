#pragma once

#include "core/change_notifier.h"
#include "models/user_model.h"
#include "services/auth/google_sign_in.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Who is signed in. Sign-in operations answer nothing on success and a message for the user otherwise;
// they never throw. Every sign-in and sign-out notifies, which switches the root view.
class AuthService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthService)

public:
    using Message = std::optional<QString>;

    // Limits of ours for new accounts and passwords.
    static constexpr int kMaxFullNameLength = 100;
    static constexpr int kMaxUsernameLength = 64;
    static constexpr int kMaxPasswordLength = 128;

    static AuthService &instance();
    static void resetForTesting();

    // Stores the configured initial administrator password, then restores the signed-in user from the
    // sign-in record. Runs once per process.
    QCoro::Task<> init();
    // Runs init again, for a store that could not be opened when it first ran.
    QCoro::Task<> reinit();
    bool isInitialised() const { return m_initialised; }

    const std::optional<UserModel> &currentUser() const { return m_user; }
    // The id new bills record as their author: 1 when nobody is signed in.
    std::int64_t currentUserId() const;

    QCoro::Task<Message> login(QString username, QString password);
    // `register` is a C++ keyword.
    QCoro::Task<Message> registerUser(QString fullName, QString username, QString password);
    QCoro::Task<Message> signInWithGoogle();
    // Ends a Google sign-in that waits for the browser; it then answers with its failure message.
    void cancelGoogleSignIn();
    bool isGoogleSignInRunning() const { return m_google != nullptr; }
    QCoro::Task<> logout();

    // For the signed-in user: checks the current password, then stores the new one (given twice).
    QCoro::Task<Message> changePassword(QString currentPassword, QString newPassword, QString confirmation);

    // Path of the sign-in record, or empty when the support folder cannot be had.
    static QString sessionFilePath();

    // Tests replace the browser step and the Google settings; nothing restores the configured ones.
    void setGoogleSignInForTesting(GoogleSignInSettings settings, BrowserOpener openBrowser);

private:
    AuthService() = default;

    void _signIn(const UserModel &user);
    void _saveSession(const UserModel &user);
    void _clearSession();
    void _restoreSession();
    void _storeInitialAdminPassword();

    std::optional<UserModel> m_user;
    bool m_initialised = false;
    std::optional<GoogleSignInSettings> m_googleSettings;
    BrowserOpener m_openBrowser;
    GoogleSignIn *m_google = nullptr;
};

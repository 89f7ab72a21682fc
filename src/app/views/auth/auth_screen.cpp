/*
 * Sign-in and registration screen: a centred card inside a scroll area over a tinted backdrop,
 * with a fixed-width brand panel on the left and a form panel that switches between sign-in and
 * registration fields. m_mode and m_busy are the shared state: setMode and _setBusy both end in
 * _updateMode, which resets every text, check state and visibility that depends on them. Each of
 * the three async actions refuses to start while busy, then sets busy and awaits AuthService.
 * Afterwards it restores the widgets only if the screen still exists, and shows the welcome toast
 * only if the overlay host still exists.
 */
#include "views/auth/auth_screen.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/labeled_field.h"
#include "components/material_icon.h"
#include "components/overlay_host.h"
#include "components/toast.h"
#include "services/auth_service.h"
#include "views/auth/google_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Card widths and the brand width exclude the shadow margins; the constructor adds those margins
// back when it sizes the card.
constexpr int kCardWidth = 960;
constexpr int kMinCardWidth = 760;
// The brand panel widget and the gradient painted behind it both use this width, so the two line
// up.
constexpr int kBrandWidth = 380;
constexpr int kRadius = 24;
// Room around the card for its shadow.
constexpr QMargins kShadow(14, 8, 14, 20);

// The card: white, rounded, with the deep-violet brand panel painted behind its left part.
class AuthCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // box is the widget rect minus the shadow room, inset by half a pixel so the 1-pixel border
    // lands on pixel centres and stays sharp.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect().marginsRemoved(kShadow)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(box, kRadius, kRadius);
        // A soft shadow under the card.
        for (int i = 7; i >= 1; --i) {
            QColor c(36, 20, 88);
            c.setAlphaF(0.014);
            QPainterPath halo;
            halo.addRoundedRect(box.adjusted(-i * 1.6, -i * 0.6, i * 1.6, i * 2.4), kRadius + i * 2,
                                kRadius + i * 2);
            p.fillPath(halo, c);
        }
        p.fillPath(card, AppTheme::surface());
        p.setPen(QPen(AppTheme::border(), 1));
        p.drawPath(card);

        // Clipping to the card path keeps the brand panel's left corners rounded. save and restore
        // drop the clip and brush again afterwards.
        p.save();
        p.setClipPath(card);
        // The extra half pixel offsets the half-pixel inset of box, so the painted colour reaches
        // the right edge of the brand widget, which starts at the layout margin.
        const QRectF brand(box.left(), box.top(), kBrandWidth + 0.5, box.height());
        QLinearGradient gradient(brand.topLeft(), brand.bottomRight());
        gradient.setColorAt(0, AppTheme::secondary());
        gradient.setColorAt(1, AppTheme::brandDark());
        p.fillRect(brand, gradient);
        // Two faint discs of light give the panel some depth.
        p.setPen(Qt::NoPen);
        QRadialGradient glow(brand.topRight() + QPointF(-40, 60), 220);
        glow.setColorAt(0, QColor(255, 255, 255, 38));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(brand.topRight() + QPointF(-40, 60), 220, 220);
        QRadialGradient low(brand.bottomLeft() + QPointF(40, -30), 260);
        low.setColorAt(0, QColor(109, 61, 245, 90));
        low.setColorAt(1, QColor(109, 61, 245, 0));
        p.setBrush(low);
        p.drawEllipse(brand.bottomLeft() + QPointF(40, -30), 260, 260);
        p.restore();
    }
};

// The screen's backdrop: the window colour with two soft violet tints.
class Backdrop final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the window colour, then lays a diagonal gradient over it: faint violet at the
    // top-left, clear in the middle, and a second faint violet at the bottom-right.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::background());
        QLinearGradient tint(rect().topLeft(), rect().bottomRight());
        tint.setColorAt(0, QColor(109, 61, 245, 18));
        tint.setColorAt(0.5, QColor(109, 61, 245, 0));
        tint.setColorAt(1, QColor(76, 37, 201, 16));
        p.fillRect(rect(), tint);
    }
};

// Every label made here wraps its words, so long texts grow taller inside the fixed-width panels.
QLabel *styledLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

} // namespace

AuthScreen::AuthScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of the Tab chain: the first one is the user name.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The card never needs sideways scrolling: it narrows with the window, down to the smallest one.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *backdrop = new Backdrop(scroll);
    auto *centre = new QVBoxLayout(backdrop);
    centre->setContentsMargins(16, 6, 16, 6);

    auto *card = new AuthCard(backdrop);
    card->setObjectName(QStringLiteral("authCard"));
    // Adding the shadow margins to both limits keeps the painted card between 760 and 960 pixels
    // wide.
    card->setMinimumWidth(kMinCardWidth + kShadow.left() + kShadow.right());
    card->setMaximumWidth(kCardWidth + kShadow.left() + kShadow.right());
    auto *row = new QHBoxLayout(card);
    // Layout margins equal to the shadow room place both panels exactly inside the box that
    // paintEvent draws.
    row->setContentsMargins(kShadow);
    row->setSpacing(0);
    row->addWidget(_buildBrandPanel());
    row->addWidget(_buildFormPanel(), 1);
    // The card, with stretch 1, grows up to its maximum width. Any width left over goes to the two
    // spacers, which centres the card.
    auto *middle = new QHBoxLayout();
    middle->addStretch(0);
    middle->addWidget(card, 1);
    middle->addStretch(0);
    // The vertical stretches centre the card in a tall window. In a shorter one, the scroll area
    // scrolls vertically instead.
    centre->addStretch(1);
    centre->addLayout(middle);
    centre->addStretch(1);

    scroll->setWidget(backdrop);
    outer->addWidget(scroll);
    // Called once the tabs, labels and field groups exist, so that all mode-dependent texts and
    // visibility match the starting m_mode.
    _updateMode();
}

QWidget *AuthScreen::_buildBrandPanel()
{
    // The panel has no background of its own; its violet colour comes from AuthCard's paintEvent,
    // which the transparent panel shows through.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("brandPanel"));
    panel->setFixedWidth(kBrandWidth);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(40, 44, 40, 40);
    layout->setSpacing(0);

    auto *tile = new QLabel(panel);
    tile->setFixedSize(52, 52);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(material_icon::pixmap(QStringLiteral("auto_awesome"), Qt::white, 28));
    // The icon tile uses a semi-transparent white border so it stands out against the gradient.
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 14px; border: 1px solid rgba(255,255,255,60);")
            .arg(AppTheme::primary().name()));
    layout->addWidget(tile);
    layout->addSpacing(28);

    auto *name = styledLabel(QStringLiteral("Korvane Trade Desk"),
                             QStringLiteral("color: white; font-size: 30px; font-weight: 800;"), panel);
    name->setObjectName(QStringLiteral("brandName"));
    layout->addWidget(name);
    auto *second = styledLabel(
        QStringLiteral("Intelligence"),
        QStringLiteral("color: %1; font-size: 30px; font-weight: 800;").arg(AppTheme::brandAccent().name()),
        panel);
    second->setObjectName(QStringLiteral("brandSecond"));
    layout->addWidget(second);
    layout->addSpacing(18);
    auto *pitch = styledLabel(
        QStringLiteral("Autonomous inventory, sales forecasting, real-time GST invoicing & "
                       "financial ledger."),
        QStringLiteral("color: rgba(255,255,255,200); font-size: 14px; line-height: 150%;"), panel);
    pitch->setObjectName(QStringLiteral("brandPitch"));
    layout->addWidget(pitch);
    layout->addStretch(1);

    // WA_StyledBackground lets the ID-scoped stylesheet paint this plain QWidget's translucent
    // box. The ID selector keeps that box off the children.
    auto *note = new QWidget(panel);
    note->setObjectName(QStringLiteral("securityNote"));
    note->setAttribute(Qt::WA_StyledBackground, true);
    note->setStyleSheet(QStringLiteral("QWidget#securityNote { background: rgba(255,255,255,22); "
                                       "border: 1px solid rgba(255,255,255,45); border-radius: 14px; }"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(14, 12, 14, 12);
    noteRow->setSpacing(12);
    noteRow->addWidget(
        material_icon::label(QStringLiteral("verified_user"), 22, AppTheme::brandAccent(), note), 0,
        Qt::AlignTop);
    // The store is a plain SQLite file: the note claims only what the program does.
    auto *noteText = styledLabel(
        QStringLiteral("Your data stays on this computer; passwords are stored as salted hashes."),
        QStringLiteral(
            "color: rgba(255,255,255,225); font-size: 12px; background: transparent; border: none;"),
        note);
    noteText->setObjectName(QStringLiteral("securityText"));
    noteRow->addWidget(noteText, 1);
    layout->addWidget(note);
    return panel;
}

QWidget *AuthScreen::_buildFormPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("formPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(56, 30, 56, 26);
    layout->setSpacing(0);

    // Mode switch.
    auto *tabs = new QWidget(panel);
    // The stylesheet colours the checked button as the active tab; _updateMode sets which one is
    // checked.
    tabs->setObjectName(QStringLiteral("modeSwitch"));
    tabs->setAttribute(Qt::WA_StyledBackground, true);
    tabs->setStyleSheet(
        QStringLiteral("QWidget#modeSwitch { background: %1; border-radius: 12px; }"
                       "QPushButton { background: transparent; border: none; border-radius: 9px; color: %2;"
                       "  font-weight: 500; font-size: 13px; padding: 8px 12px; }"
                       "QPushButton:hover { color: %3; }"
                       "QPushButton:checked { background: %3; color: white; font-weight: 700; }")
            .arg(AppTheme::primarySoft().name(), AppTheme::mutedText().name(), AppTheme::primary().name()));
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    tabRow->setSpacing(4);
    m_signInTab = new QPushButton(QStringLiteral("Sign In"), tabs);
    m_signInTab->setObjectName(QStringLiteral("modeSignIn"));
    m_registerTab = new QPushButton(QStringLiteral("Register Account"), tabs);
    m_registerTab->setObjectName(QStringLiteral("modeRegister"));
    // The tabs are checkable but not grouped. Clicking the already checked tab unchecks it, but
    // its clicked handler calls setMode, which checks it again and clears the error.
    for (QPushButton *tab : {m_signInTab, m_registerTab}) {
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tabRow->addWidget(tab, 1);
    }
    connect(m_signInTab, &QPushButton::clicked, this, [this] { setMode(Mode::SignIn); });
    connect(m_registerTab, &QPushButton::clicked, this, [this] { setMode(Mode::Register); });
    layout->addWidget(tabs);
    layout->addSpacing(18);

    m_heading = styledLabel(
        QString(),
        QStringLiteral("font-size: 26px; font-weight: 800; color: %1;").arg(AppTheme::text().name()), panel);
    m_heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(m_heading);
    layout->addSpacing(4);
    m_subheading = styledLabel(
        QString(), QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::mutedText().name()), panel);
    m_subheading->setObjectName(QStringLiteral("subheading"));
    layout->addWidget(m_subheading);
    layout->addSpacing(14);

    m_error = new ErrorBanner(panel);
    layout->addWidget(m_error);
    layout->addSpacing(10);

    // Sign-in fields.
    m_signInFields = new QWidget(panel);
    auto *signIn = new QVBoxLayout(m_signInFields);
    signIn->setContentsMargins(0, 0, 0, 0);
    signIn->setSpacing(14);
    m_signInUsername =
        new LabeledField(QStringLiteral("Username"), QStringLiteral("Enter your username (e.g. admin)"),
                         QStringLiteral("person_outline"), LabeledField::Kind::Text, m_signInFields);
    m_signInUsername->setObjectName(QStringLiteral("signInUsername"));
    m_signInPassword = new LabeledField(QStringLiteral("Password"), QStringLiteral("Enter your password"),
                                        QStringLiteral("lock_outline"),
                                        LabeledField::Kind::PasswordWithToggle, m_signInFields);
    m_signInPassword->setObjectName(QStringLiteral("signInPassword"));
    signIn->addWidget(m_signInUsername);
    signIn->addWidget(m_signInPassword);
    // Enter in the username field only moves focus to the password. Enter in the password field
    // submits, but not while a request is pending.
    connect(m_signInUsername->edit(), &QLineEdit::returnPressed, this,
            [this] { m_signInPassword->edit()->setFocus(); });
    connect(m_signInPassword->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            _signIn();
    });
    layout->addWidget(m_signInFields);

    // Register fields.
    m_registerFields = new QWidget(panel);
    auto *reg = new QVBoxLayout(m_registerFields);
    reg->setContentsMargins(0, 0, 0, 0);
    reg->setSpacing(10);
    m_fullName = new LabeledField(QStringLiteral("Full Name / Business Name"),
                                  QStringLiteral("e.g. Tavish Enterprises"), QStringLiteral("storefront"),
                                  LabeledField::Kind::Text, m_registerFields);
    m_fullName->setObjectName(QStringLiteral("registerFullName"));
    m_registerUsername =
        new LabeledField(QStringLiteral("Username"), QStringLiteral("Choose a login username"),
                         QStringLiteral("alternate_email"), LabeledField::Kind::Text, m_registerFields);
    m_registerUsername->setObjectName(QStringLiteral("registerUsername"));
    m_registerPassword = new LabeledField(
        QStringLiteral("Password"), QStringLiteral("Create a password (min 4 characters)"),
        QStringLiteral("lock_outline"), LabeledField::Kind::PasswordWithToggle, m_registerFields);
    m_registerPassword->setObjectName(QStringLiteral("registerPassword"));
    m_confirm = new LabeledField(QStringLiteral("Confirm Password"), QStringLiteral("Re-enter your password"),
                                 QStringLiteral("lock_reset"), LabeledField::Kind::PasswordWithToggle,
                                 m_registerFields);
    m_confirm->setObjectName(QStringLiteral("registerConfirm"));
    for (LabeledField *field : {m_fullName, m_registerUsername, m_registerPassword, m_confirm})
        reg->addWidget(field);
    // In registration mode, only Enter in the confirmation field submits; the other three fields
    // ignore Enter.
    connect(m_confirm->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            _register();
    });
    layout->addWidget(m_registerFields);
    layout->addSpacing(20);

    // Main button, with the progress indicator in place of its text while busy.
    m_submit = new QPushButton(panel);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(48);
    m_submit->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 14px; font-weight: 700; border-radius: 12px; }"
                       "QPushButton:disabled { background: %1; border-color: %1; }")
            .arg(AppTheme::primaryMuted().name()));
    // The spinner sits inside the button through this layout. _updateMode empties the button text
    // while busy, so the spinner shows alone.
    auto *submitRow = new QHBoxLayout(m_submit);
    submitRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new BusySpinner(20, Qt::white, m_submit);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->hide();
    submitRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The mode is read at click time, so one button serves both forms.
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (m_mode == Mode::SignIn)
            _signIn();
        else
            _register();
    });
    layout->addWidget(m_submit);
    layout->addSpacing(8);

    m_switchLink = new QPushButton(panel);
    m_switchLink->setObjectName(QStringLiteral("switchMode"));
    m_switchLink->setCursor(Qt::PointingHandCursor);
    m_switchLink->setProperty("flat", true);
    connect(m_switchLink, &QPushButton::clicked, this,
            [this] { setMode(m_mode == Mode::SignIn ? Mode::Register : Mode::SignIn); });
    layout->addWidget(m_switchLink, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    // "or continue with"
    auto *dividerRow = new QHBoxLayout();
    dividerRow->setSpacing(12);
    // Each call makes a new 1-pixel rule, one on each side of the text, and each takes equal
    // stretch.
    const auto line = [panel] {
        auto *l = new QWidget(panel);
        l->setFixedHeight(1);
        l->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border().name()));
        return l;
    };
    dividerRow->addWidget(line(), 1);
    auto *orText = new QLabel(QStringLiteral("or continue with"), panel);
    orText->setObjectName(QStringLiteral("divider"));
    orText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::faintText().name()));
    dividerRow->addWidget(orText);
    dividerRow->addWidget(line(), 1);
    layout->addLayout(dividerRow);
    layout->addSpacing(12);

    m_google = new QPushButton(panel);
    m_google->setObjectName(QStringLiteral("google"));
    m_google->setCursor(Qt::PointingHandCursor);
    m_google->setMinimumHeight(48);
    m_google->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QPushButton:hover { background: %3; border-color: %4; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(AppTheme::surface().name(), AppTheme::borderStrong().name(), AppTheme::hover().name(),
                 AppTheme::primaryBorder().name()));
    // The mark and the label are laid out inside the button and centred by the stretches on both
    // sides.
    auto *googleRow = new QHBoxLayout(m_google);
    googleRow->setContentsMargins(0, 0, 0, 0);
    googleRow->setSpacing(12);
    googleRow->addStretch(1);
    googleRow->addWidget(new GoogleMark(20, m_google));
    m_googleText = new QLabel(m_google);
    m_googleText->setObjectName(QStringLiteral("googleText"));
    // Without this, clicks on the text would stop at the label and never reach the button.
    m_googleText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_googleText->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent;")
            .arg(AppTheme::text().name()));
    googleRow->addWidget(m_googleText);
    googleRow->addStretch(1);
    connect(m_google, &QPushButton::clicked, this, [this] { _signInWithGoogle(); });
    layout->addWidget(m_google);

    // Shown only while the Google flow is pending. Clicking it asks AuthService to cancel that
    // flow.
    m_cancelGoogle =
        new QPushButton(QStringLiteral("Waiting for Google in your browser \u2014 Cancel"), panel);
    m_cancelGoogle->setObjectName(QStringLiteral("cancelGoogle"));
    m_cancelGoogle->setProperty("flat", true);
    m_cancelGoogle->setCursor(Qt::PointingHandCursor);
    m_cancelGoogle->hide();
    connect(m_cancelGoogle, &QPushButton::clicked, this,
            [] { AuthService::instance().cancelGoogleSignIn(); });
    layout->addSpacing(6);
    layout->addWidget(m_cancelGoogle, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

void AuthScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What is typed right after start or sign-out goes to the first field, unless the focus is already
    // somewhere on this screen.
    if (event->spontaneous() || isAncestorOf(window()->focusWidget()))
        return;
    // The first field of the visible form gets the focus: the username when signing in, the full
    // name when registering.
    LabeledField *first = m_mode == Mode::SignIn ? m_signInUsername : m_fullName;
    first->edit()->setFocus(Qt::OtherFocusReason);
}

void AuthScreen::setMode(Mode mode)
{
    m_mode = mode;
    // The error is cleared so a message from the other form does not stay on screen.
    _setError({});
    _updateMode();
}

QString AuthScreen::errorText() const
{
    return m_error->message();
}

void AuthScreen::_updateMode()
{
    const bool signIn = m_mode == Mode::SignIn;
    m_signInTab->setChecked(signIn);
    m_registerTab->setChecked(!signIn);
    m_heading->setText(signIn ? QStringLiteral("Welcome back") : QStringLiteral("Create an account"));
    m_subheading->setText(signIn
                              ? QStringLiteral("Enter your credentials to access your business workspace.")
                              : QStringLiteral("Enter your details to register in your offline database."));
    m_signInFields->setVisible(signIn);
    m_registerFields->setVisible(!signIn);
    // "&&": a single ampersand would mark a shortcut letter.
    m_submit->setText(m_busy   ? QString()
                      : signIn ? QStringLiteral("Sign In to Workspace")
                               : QStringLiteral("Create Account && Sign In"));
    m_switchLink->setText(signIn ? QStringLiteral("Don't have an account? Register now")
                                 : QStringLiteral("Already registered? Sign in with your username"));
    m_googleText->setText(signIn ? QStringLiteral("Continue with Google")
                                 : QStringLiteral("Sign up with Google"));
}

void AuthScreen::_setBusy(bool busy)
{
    m_busy = busy;
    // Only the submit and Google buttons are disabled. The Enter handlers and the actions
    // themselves check m_busy.
    m_submit->setEnabled(!busy);
    m_google->setEnabled(!busy);
    m_spinner->setVisible(busy);
    _updateMode();
}

void AuthScreen::_setError(const QString &message)
{
    m_error->setMessage(message);
}

// Only one request can run at a time, because m_busy is checked before anything else.
QCoro::Task<> AuthScreen::_signIn()
{
    if (m_busy)
        co_return;
    _setBusy(true);
    _setError({});
    // The screen or the overlay host may be destroyed while the login call is pending, so each
    // gets its own guard. host is looked up before the await because `this` may be gone
    // afterwards.
    QPointer<AuthScreen> self(this);
    QWidget *host = overlayHost(this);
    QPointer<QWidget> hostGuard(host);
    const AuthService::Message problem =
        co_await AuthService::instance().login(m_signInUsername->text(), m_signInPassword->text());
    // The busy state and error text are restored only on a surviving screen. The toast below
    // depends only on the host, so it can appear even when the screen is gone.
    if (self) {
        _setBusy(false);
        if (problem)
            _setError(*problem);
    }
    if (!problem && hostGuard) {
        const auto &user = AuthService::instance().currentUser();
        // Falls back to "User" when there is no current user or the user's full name is empty.
        const QString name = user && !user->fullName.isEmpty() ? user->fullName : QStringLiteral("User");
        Toast::show(host, QStringLiteral("Welcome back, ") + name + QStringLiteral("!"));
    }
}

QCoro::Task<> AuthScreen::_register()
{
    if (m_busy)
        co_return;
    // The passwords are compared after trimming, and a mismatch is reported without entering the
    // busy state. For example, " abcd" and "abcd " match, and "abcd" is what gets registered.
    if (m_registerPassword->text().trimmed() != m_confirm->text().trimmed()) {
        _setError(QStringLiteral("Passwords do not match. Please verify."));
        co_return;
    }
    _setBusy(true);
    _setError({});
    QPointer<AuthScreen> self(this);
    QWidget *host = overlayHost(this);
    QPointer<QWidget> hostGuard(host);
    // The toast uses the trimmed full name, while registerUser receives the full name as typed.
    const QString fullName = m_fullName->text().trimmed();
    const AuthService::Message problem = co_await AuthService::instance().registerUser(
        m_fullName->text(), m_registerUsername->text(), m_registerPassword->text().trimmed());
    if (self) {
        _setBusy(false);
        if (problem)
            _setError(*problem);
    }
    if (!problem && hostGuard)
        Toast::show(host, QStringLiteral("Account created & stored in DB! Welcome, ") + fullName +
                              QStringLiteral("!"));
}

QCoro::Task<> AuthScreen::_signInWithGoogle()
{
    if (m_busy)
        co_return;
    _setBusy(true);
    _setError({});
    // The cancel link is visible only for as long as the Google call is pending. It is hidden
    // again only if the screen still exists.
    m_cancelGoogle->show();
    QPointer<AuthScreen> self(this);
    QWidget *host = overlayHost(this);
    QPointer<QWidget> hostGuard(host);
    const AuthService::Message problem = co_await AuthService::instance().signInWithGoogle();
    if (self) {
        m_cancelGoogle->hide();
        _setBusy(false);
        if (problem)
            _setError(*problem);
    }
    if (!problem && hostGuard) {
        const auto &user = AuthService::instance().currentUser();
        // With no current user, the toast shows an empty name.
        Toast::show(host, QStringLiteral("Signed in with Google as ") + (user ? user->fullName : QString()) +
                              QStringLiteral("!"));
    }
}

/*
 * Answers copilot questions from the local ledger and keeps the conversation shown in the chat.
 * ask trims the question and appends it, then routes it by lowercase keyword matching to one of
 * seven answer builders. Those builders read the metrics, financial, inventory and risk services,
 * and ask appends the result. When the cloud provider is verified, the cloud model rephrases the
 * answer's text, while its figures, labels and route are kept. m_conversation and m_processing are
 * the shared state, and each change to them is followed by notifyListeners so views redraw.
 */
#include "services/ai/insights/ai_orchestrator.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/routes.h"
#include "database/database_helper.h"
#include "format/date_text.h"
#include "format/money.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/cloud_ai_provider_service.h"
#include "services/ai/insights/business_metrics_service.h"
#include "services/ai/insights/business_risk_service.h"
#include "services/ai/insights/financial_intelligence_service.h"
#include "services/ai/insights/insight_period.h"
#include "services/ai/insights/insight_queries.h"
#include "services/ai/insights/inventory_intelligence_service.h"

#include <exception>

using namespace insight_period;

namespace {

// Shared by the answer text and the figures, so both show an amount in the same form.
QString money(double value)
{
    return formatRupeesWhole(value);
}

// Builds an assistant message stamped with the current local time; isUser and isError stay false
// and every optional field stays empty until the caller sets it.
AiChatMessage answer(QString text)
{
    AiChatMessage m;
    m.text = std::move(text);
    m.time = nowLocal();
    return m;
}

// Plain substring test: the caller lowercases the text and the phrases are lowercase, so matching
// is case-insensitive in effect. A phrase may also hit inside a longer word, and an empty phrase
// list returns false.
bool containsAny(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *p : phrases) {
        if (text.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Function-local static, built on the first call; its constructor seeds the greeting, so the
// conversation is never empty when first read.
AiOrchestrator &AiOrchestrator::instance()
{
    static AiOrchestrator orchestrator;
    return orchestrator;
}

AiOrchestrator::AiOrchestrator()
{
    clearConversation();
}

// Clears the busy flag directly, since an ask that never finished would otherwise leave it set,
// then restores the lone greeting.
void AiOrchestrator::resetForTesting()
{
    AiOrchestrator &o = instance();
    o.m_processing = false;
    o.clearConversation();
}

QString AiOrchestrator::greetingText()
{
    return QStringLiteral(
        "Hello! I am your Korvane AI Business Copilot. I analyze your live sales, inventory, "
        "profit, and customer payments to provide verified business insights.\n\n"
        "Ask me anything about your business (e.g. \"What are my sales today?\"). How can I "
        "assist your business today?");
}

// Leaves exactly one message, the greeting; its actionLabel carries a suggested question and no
// actionRoute is set.
void AiOrchestrator::clearConversation()
{
    m_conversation.clear();
    AiChatMessage greeting = answer(greetingText());
    greeting.actionLabel = QStringLiteral("What are my sales today?");
    m_conversation.push_back(std::move(greeting));
    notifyListeners();
}

// The first matching group wins, so the order is the rule: the margin-question phrases are tested
// before the bare margin and profit group, otherwise they would route to monthProfit. For example,
// Why did margin fall? lowercases to contain why did margin and gives marginExplanation, while
// What is my profit margin? reaches the profit group. Anything unmatched becomes generalOverview.
AiOrchestrator::Intent AiOrchestrator::routeIntent(const QString &question)
{
    const QString q = question.toLower();
    if (containsAny(q, {"today's sales", "todays sales", "sales today", "today sales"}))
        return Intent::todaySales;
    if (containsAny(q, {"margin decrease", "why did margin", "why margin"}))
        return Intent::marginExplanation;
    if (containsAny(q, {"profit", "margin"}))
        return Intent::monthProfit;
    if (containsAny(q, {"overdue", "receivable", "pending payment"}))
        return Intent::overdueReceivables;
    if (containsAny(q, {"reorder", "low stock", "stock"}))
        return Intent::reorderAttention;
    if (containsAny(q, {"focus", "summary", "what should i do"}))
        return Intent::priorityBriefing;
    return Intent::generalOverview;
}

QCoro::Task<> AiOrchestrator::ask(QString question)
{
    // A blank or whitespace-only question returns before anything changes: no message, no busy
    // flag and no query count.
    const QString q = question.trimmed();
    if (q.isEmpty())
        co_return;
    AiChatMessage user;
    user.isUser = true;
    user.text = q;
    user.time = nowLocal();
    // The user's line and the busy flag are published before any work, so the chat shows them
    // while the answer is built.
    m_conversation.push_back(std::move(user));
    m_processing = true;
    notifyListeners();

    // Counted once per non-empty question, whether the local answer then succeeds or not.
    AiSettingsService::instance().incrementQueryCount();
    std::optional<AiChatMessage> local;
    QString failure;
    // Only std::exception is caught here; its message is kept so the notice below can quote it.
    try {
        local = localAnswer(q);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (local) {
        AiChatMessage shown = *local;
        // Only a verified provider is asked to rephrase; the synthesis falls back to the local
        // answer on a std::exception, so this await yields a message to append.
        if (AiSettingsService::instance().isCloudVerified())
            shown = co_await _synthesizeWithCloudAi(q, *local);
        m_conversation.push_back(std::move(shown));
    } else {
        // A failed local answer becomes an error notice with retryQuestion set, so the view can
        // offer to ask the same question again.
        AiChatMessage notice =
            answer(QStringLiteral("I encountered an error accessing business records: ") + failure +
                   QStringLiteral(". Please verify that your local database is available."));
        notice.isError = true;
        notice.retryQuestion = q;
        m_conversation.push_back(std::move(notice));
    }
    // Cleared after the reply is appended, so listeners never see the flag off with the answer
    // still missing.
    m_processing = false;
    notifyListeners();
}

AiChatMessage AiOrchestrator::localAnswer(const QString &question)
{
    // generalOverview only breaks out, so the trailing return also covers any value outside the
    // listed enumerators.
    switch (routeIntent(question)) {
    case Intent::todaySales:
        return answerTodaySales();
    case Intent::marginExplanation:
        return answerMarginExplanation();
    case Intent::monthProfit:
        return answerMonthProfit();
    case Intent::overdueReceivables:
        return answerOverdueReceivables();
    case Intent::reorderAttention:
        return answerReorderAttention();
    case Intent::priorityBriefing:
        return answerPriorityBriefing();
    case Intent::generalOverview:
        break;
    }
    return answerGeneralOverview();
}

AiChatMessage AiOrchestrator::answerTodaySales()
{
    // The pulse also runs the purchase, low-stock and overdue queries; only today's sales and
    // profit are used here.
    const BusinessPulse pulse = BusinessMetricsService::instance().getTodayBusinessPulse();
    // One formatted date feeds both the sentence and the context label, so they always match.
    const QString date = date_text::format(nowLocal().date(), QStringLiteral("dd MMMM yyyy"));
    AiChatMessage m =
        answer(QStringLiteral("Today (") + date + QStringLiteral("), total recorded sales stand at ") +
               money(pulse.todaySales) + QStringLiteral(" with an estimated gross profit of ") +
               money(pulse.todayProfit) +
               QStringLiteral(".\n\nAll figures are verified directly against today's posted sales "
                              "invoices in your SQLite ledger."));
    m.figures = {{QStringLiteral("Total Sales"), money(pulse.todaySales)},
                 {QStringLiteral("Gross Profit"), money(pulse.todayProfit)}};
    m.contextLabel = QStringLiteral("Today (") + date + QLatin1Char(')');
    m.actionLabel = QStringLiteral("View Sales Screen");
    m.actionRoute = routes::sales;
    return m;
}

AiChatMessage AiOrchestrator::answerMarginExplanation()
{
    const FinancialIntelligenceData data =
        FinancialIntelligenceService::instance().getFinancialIntelligence();
    // The causes listed are fixed text; the current gross margin is the only value read from the
    // ledger in this answer.
    const QString margin = oneDecimal(data.grossMarginPercentage);
    AiChatMessage m = answer(
        QStringLiteral(
            "Margin fluctuations occur primarily when:\n"
            "1. Incoming purchase rates on new batches increased without an equivalent update to selling "
            "prices.\n"
            "2. Product sales mix shifted towards lower-margin items.\n"
            "3. Increased line item discounts were provided.\n\n"
            "Your current gross margin is ") +
        margin + QStringLiteral("%. Review your product batch rates in Stock Valuation."));
    m.figures = {{QStringLiteral("Current Gross Margin"), margin + QLatin1Char('%')}};
    m.contextLabel = QStringLiteral("Margin Analysis");
    m.actionLabel = QStringLiteral("View Stock Batches");
    m.actionRoute = routes::stock;
    return m;
}

AiChatMessage AiOrchestrator::answerMonthProfit()
{
    const FinancialIntelligenceData data =
        FinancialIntelligenceService::instance().getFinancialIntelligence();
    // The sentence and contextLabel share this month name, and the three figures repeat values
    // from the same FinancialIntelligenceData read.
    const QString month = date_text::format(nowLocal().date(), QStringLiteral("MMMM yyyy"));
    const QString margin = oneDecimal(data.grossMarginPercentage);
    AiChatMessage m =
        answer(QStringLiteral("For the current month (") + month +
               QStringLiteral("), your verified Gross Profit is ") + money(data.grossProfit) +
               QStringLiteral(" on Net Sales of ") + money(data.netSales) +
               QStringLiteral(", representing a gross margin of ") + margin +
               QStringLiteral("%.\n\nCost of Goods Sold (COGS) is evaluated strictly via the FIFO "
                              "batch consumption ledger."));
    m.figures = {{QStringLiteral("Net Sales"), money(data.netSales)},
                 {QStringLiteral("Gross Profit"), money(data.grossProfit)},
                 {QStringLiteral("Gross Margin"), margin + QLatin1Char('%')}};
    m.contextLabel = QStringLiteral("This Month (") + month + QLatin1Char(')');
    m.actionLabel = QStringLiteral("Open Financial Intelligence");
    m.actionRoute = routes::aiFinance;
    return m;
}

AiChatMessage AiOrchestrator::answerOverdueReceivables()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const QDate today = nowLocal().date();
    // The same cut-off drives the buyer list and the totals, so both apply the same age limit.
    const QString cutOff = overdueCutOff(today);
    const std::vector<insight_queries::OverdueBuyer> buyers = insight_queries::overdueBuyers(db, cutOff);
    // With no overdue buyers the reply carries no figures, only the reassurance, a date label and
    // the route to the buyers screen.
    if (buyers.empty()) {
        AiChatMessage m = answer(QStringLiteral("Great news! There are currently no overdue customer "
                                                "accounts exceeding 30 days. All active buyer "
                                                "balances are within regular credit terms."));
        m.contextLabel = QStringLiteral("As of ") + date_text::format(today, QStringLiteral("dd MMM yyyy"));
        m.actionLabel = QStringLiteral("Review Customer Balances");
        m.actionRoute = routes::buyers;
        return m;
    }
    QString text = QStringLiteral("The following customer accounts have payments overdue (>30 days):\n");
    for (const auto &b : buyers)
        text += QStringLiteral("\u2022 ") + b.name + QStringLiteral(": ") + money(b.amount) +
                QStringLiteral(" (") + QString::number(b.bills) + QStringLiteral(" invoice(s))\n");
    // The totals count every overdue bill and buyer (one aggregate query), not only the five listed.
    const insight_queries::OverdueTotals totals = insight_queries::overdueSalesTotals(db, cutOff);
    AiChatMessage m = answer(text);
    m.figures = {
        {QStringLiteral("Total Overdue"), money(totals.amount)},
        {QStringLiteral("Overdue Accounts"), QString::number(totals.parties) + QStringLiteral(" customers")}};
    m.contextLabel = QStringLiteral("Invoices > 30 days old");
    m.actionLabel = QStringLiteral("Open Customers Screen");
    m.actionRoute = routes::buyers;
    return m;
}

AiChatMessage AiOrchestrator::answerReorderAttention()
{
    // Items can be moved out because the vector returned by getInventoryIntelligence is a
    // temporary owned by this loop. Only the three listed statuses, compared exactly and
    // case-sensitively, are kept.
    std::vector<InventoryIntelligenceItem> kept;
    for (InventoryIntelligenceItem &item :
         InventoryIntelligenceService::instance().getInventoryIntelligence()) {
        if (item.status == QLatin1String("Out of Stock") || item.status == QLatin1String("Critical Low") ||
            item.status == QLatin1String("Low Stock"))
            kept.push_back(std::move(item));
    }
    if (kept.empty()) {
        AiChatMessage m = answer(QStringLiteral(
            "All product stock levels are currently healthy and above their configured minimum reorder "
            "thresholds. No emergency purchase orders are needed today."));
        m.contextLabel = QStringLiteral("Live Inventory Audit");
        m.actionLabel = QStringLiteral("Inspect Inventory Intelligence");
        m.actionRoute = routes::aiInventory;
        return m;
    }
    QString text = QStringLiteral("Here are the products currently requiring reorder attention:\n");
    // At most five products are written out, while the figure counts every kept item: eight
    // at-risk products give five lines and the figure 8 items.
    for (std::size_t i = 0; i < kept.size() && i < 5; ++i) {
        const auto &item = kept[i];
        text += QStringLiteral("\u2022 ") + item.productName + QStringLiteral(": ") +
                oneDecimal(item.currentStock) + QLatin1Char(' ') + item.unit +
                QStringLiteral(" remaining (") + item.status +
                QStringLiteral(") \u2014 Suggested reorder: ") + oneDecimal(item.suggestedReorder) +
                QLatin1Char(' ') + item.unit + QLatin1Char('\n');
    }
    AiChatMessage m = answer(text);
    m.figures = {
        {QStringLiteral("Products at Risk"), QString::number(kept.size()) + QStringLiteral(" items")}};
    m.contextLabel = QStringLiteral("Live Inventory Ledger");
    m.actionLabel = QStringLiteral("Open Inventory Intelligence");
    m.actionRoute = routes::aiInventory;
    return m;
}

AiChatMessage AiOrchestrator::answerPriorityBriefing()
{
    // evaluateRisks also replaces the risk service's stored list and notifies its listeners; it
    // returns every finding, including ones the user dismissed or resolved.
    const std::vector<BusinessRiskItem> risks = BusinessRiskService::instance().evaluateRisks();
    QString text = QStringLiteral("Here is your Korvane Executive Priority Briefing for today:\n\n");
    if (risks.empty()) {
        text +=
            QStringLiteral("1. Operations are running smoothly with no critical business risks detected.\n"
                           "2. Focus on customer outreach and onboarding new orders.");
    } else {
        // Only the first three findings, in the order evaluateRisks adds them, are listed and
        // numbered from 1; nothing here sorts them by severity.
        for (std::size_t i = 0; i < risks.size() && i < 3; ++i) {
            const auto &r = risks[i];
            text += QString::number(i + 1) + QStringLiteral(". [") + risk_labels::severityLabel(r.severity) +
                    QStringLiteral("] ") + r.title + QStringLiteral("\n   Action: ") + r.recommendedAction +
                    QStringLiteral("\n\n");
        }
    }
    // trimmed drops the blank lines left after the last finding.
    AiChatMessage m = answer(text.trimmed());
    m.contextLabel = QStringLiteral("Today's Briefing");
    m.actionLabel = QStringLiteral("Open Risk & Action Center");
    m.actionRoute = routes::aiRisks;
    return m;
}

AiChatMessage AiOrchestrator::answerGeneralOverview()
{
    // The label is ignored by getMetrics, which always reports the current month to date.
    const BusinessMetricsSnapshot s =
        BusinessMetricsService::instance().getMetrics(QStringLiteral("This Month"));
    AiChatMessage m =
        answer(QStringLiteral("I evaluated your query against your business records:\n\n") +
               QStringLiteral("\u2022 Current Month Net Sales: ") + money(s.netSales) + QLatin1Char('\n') +
               QStringLiteral("\u2022 Gross Profit (FIFO COGS): ") + money(s.grossProfit) +
               QStringLiteral(" (") + oneDecimal(s.grossMarginPercentage) + QStringLiteral("% margin)\n") +
               QStringLiteral("\u2022 Outstanding Receivables: ") + money(s.receivables) + QLatin1Char('\n') +
               QStringLiteral("\u2022 Current Stock Valuation: ") + money(s.stockValue) + QLatin1Char('\n') +
               QStringLiteral("\u2022 Low Stock Products: ") + QString::number(s.lowStockCount) +
               QStringLiteral(" items\n\n") + QStringLiteral("You can ask specific questions like ") +
               quoted(QStringLiteral("What are my sales today?")) + QStringLiteral(", ") +
               quoted(QStringLiteral("Which customer payments are overdue?")) + QStringLiteral(", or ") +
               quoted(QStringLiteral("Which products need reordering?")) + QLatin1Char('.'));
    m.figures = {{QStringLiteral("Net Sales"), money(s.netSales)},
                 {QStringLiteral("Gross Profit"), money(s.grossProfit)},
                 {QStringLiteral("Receivables"), money(s.receivables)}};
    m.contextLabel = QStringLiteral("This Month");
    // No actionRoute is set, so this answer carries a label but no screen to open.
    m.actionLabel = QStringLiteral("Explore AI Copilot Questions");
    return m;
}

// Builds the prompt sent to the cloud model: the question in quotes, the local answer text as
// ground truth, the figures on one line and fixed instructions. Two figures such as Total Sales
// and Gross Profit give Figures: {Total Sales: …, Gross Profit: …}; with no figures that line is
// left empty.
QString AiOrchestrator::cloudPrompt(const QString &question, const AiChatMessage &answer)
{
    QString figures;
    if (!answer.figures.empty()) {
        QStringList entries;
        for (const auto &[name, value] : answer.figures)
            entries << name + QStringLiteral(": ") + value;
        figures = QStringLiteral("Figures: {") + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QStringLiteral("User Query: ") + quoted(question) + QLatin1Char('\n') +
           QStringLiteral("Requested Response Language: English\n\n") +
           QStringLiteral("Verified Local Accounting Figures (Ground Truth):\n") + answer.text +
           QLatin1Char('\n') + figures + QLatin1Char('\n') + QLatin1Char('\n') +
           QStringLiteral("Instructions:\n") +
           QStringLiteral(
               "1. Provide a direct, professional, conversational business explanation in English only.\n") +
           QStringLiteral(
               "2. Always respect the numbers above as 100% verified ground truth. Never invent financial "
               "transactions or different monetary amounts.\n") +
           QStringLiteral("3. Keep the answer concise (under 130 words).\n");
}

// Returns a copy of the local answer with only text and time replaced, so figures, labels and
// route stay the local ones.
QCoro::Task<AiChatMessage> AiOrchestrator::_synthesizeWithCloudAi(QString question, AiChatMessage local)
{
    QString failure;
    // Any std::exception raised while generating is logged below and the unchanged local message
    // is returned instead, so such an exception does not reach ask.
    try {
        const QString text =
            co_await CloudAiProviderService::instance().generateText(cloudPrompt(question, local));
        AiChatMessage phrased = local;
        phrased.text = text;
        phrased.time = nowLocal();
        co_return phrased;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(QStringLiteral("Cloud AI synthesis failed: ") + failure +
             QStringLiteral(". Returning verified local response."));
    co_return local;
}

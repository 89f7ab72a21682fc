/*
 * Runs one simulated day of trade and records it through the store's ledger calls. runDay plans
 * the morning's restocking, a Poisson number of sales and any instalments that fall due, gives
 * each a random time of day and replays them in time order. Each recorder builds a bill and its
 * lines, saves them, then moves the plan's stock by the same quantities so that it keeps matching
 * the store. Bills that still owe money, or that draw a rare correction, are found again by their
 * invoice number, which is built from the event's millisecond stamp. schedulePayments files later
 * instalments in m_due by date, where a later runDay picks them up.
 */
#include "shop_simulation.h"

#include "models/model_parsing.h"

#include <stdexcept>

namespace shop {

void ShopSimulation::runDay(int day, const QDate &date)
{
    // The clock is set to 7:00 before buyers join, so the records made while creating them carry
    // the start of this day.
    setTime(date, QTime(7, 0));
    createBuyersJoining(day);

    std::vector<Event> events;
    const std::vector<std::pair<int, std::vector<int>>> purchases = planPurchases(day);
    for (int i = 0; i < static_cast<int>(purchases.size()); ++i)
        events.push_back({timeOn(date, 7 * 60 + 30, 9 * 60), EventKind::Purchase, i});
    // The day's factor scales the asked-for mean, so a busy day with factor 1.4 and 60 sales a day
    // draws from a Poisson with mean 84.
    const int sales = poisson(m_options.salesPerDay * m_dayFactor[day]);
    for (int i = 0; i < sales; ++i)
        events.push_back({timeOn(date, 9 * 60, 20 * 60 + 30), EventKind::Sale, i});
    std::vector<DuePayment> due;
    // Due payments are moved out and erased, so m_due keeps only days still to come; payments
    // scheduled while this day runs are at least three days away, so none are lost.
    if (auto it = m_due.find(date); it != m_due.end()) {
        due = std::move(it->second);
        m_due.erase(it);
    }
    for (int i = 0; i < static_cast<int>(due.size()); ++i)
        events.push_back({timeOn(date, 10 * 60, 19 * 60), EventKind::Payment, i});
    // stable_sort keeps purchases before sales and payments when their stamps tie, since events
    // were pushed in that order.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.ms < b.ms; });

    for (const Event &event : events) {
        // Stamps are forced to rise by at least one millisecond across all events and days;
        // invoice numbers are made from them, and later lookups by invoice number need each to be
        // unique.
        const qint64 ms = std::max(event.ms, m_lastMs + 1);
        m_lastMs = ms;
        m_now = QDateTime::fromMSecsSinceEpoch(ms);
        switch (event.kind) {
        case EventKind::Purchase:
            recordPurchase(day, purchases[event.index].first, purchases[event.index].second);
            break;
        case EventKind::Sale:
            recordSale();
            break;
        case EventKind::Payment:
            recordPayment(due[event.index]);
            break;
        }
    }
}

// Picks a whole second in [fromMinute, toMinute) and adds 0 to 999 ms; for 7:30 to 9:00 the
// seconds range is 27000 to 32399.
qint64 ShopSimulation::timeOn(const QDate &date, int fromMinute, int toMinute)
{
    const int second = uniformInt(fromMinute * 60, toMinute * 60 - 1);
    return QDateTime(date, QTime(0, 0).addSecs(second)).toMSecsSinceEpoch() + uniformInt(0, 999);
}

std::vector<std::pair<int, std::vector<int>>> ShopSimulation::planPurchases(int day)
{
    std::map<int, std::vector<int>> bySeller;
    std::vector<bool> ordered(m_products.size(), false);
    for (int p = 0; p < static_cast<int>(m_products.size()); ++p) {
        const ProductPlan &plan = m_products[p];
        // Products at or below their reorder point are ordered; 15% of them go to a seller other
        // than the first in their list, when there is one.
        if (plan.stock > reorderPoint(plan, p, day))
            continue;
        int seller = plan.primarySeller;
        if (plan.sellers.size() > 1 && chance(0.15))
            seller = plan.sellers[uniformInt(1, static_cast<int>(plan.sellers.size()) - 1)];
        bySeller[seller].push_back(p);
        ordered[p] = true;
    }
    std::vector<std::pair<int, std::vector<int>>> bills;
    // std::map yields the bills in ascending seller order, so the random draws, and the whole
    // history, follow a fixed order for a given seed.
    for (auto &[seller, products] : bySeller) {
        for (int p : m_sellerProducts[seller]) {
            const ProductPlan &plan = m_products[p];
            // Top-up: the seller's other products still below the reorder point plus a fifth of an
            // order join the bill, and ordered stops them being added twice.
            if (!ordered[p] && plan.stock < reorderPoint(plan, p, day) + 0.2 * orderQuantity(plan, p, day)) {
                products.push_back(p);
                ordered[p] = true;
            }
        }
        // Bills hold at most kMaxPurchaseLines lines, so 19 products from one seller become bills
        // of 8, 8 and 3.
        for (std::size_t from = 0; from < products.size(); from += kMaxPurchaseLines) {
            const auto end = products.begin() + std::min(products.size(), from + kMaxPurchaseLines);
            bills.push_back({seller, std::vector<int>(products.begin() + from, end)});
        }
    }
    return bills;
}

void ShopSimulation::recordPurchase(int day, int seller, const std::vector<int> &productIndexes)
{
    std::vector<PurchaseLinePlan> plans;
    std::vector<PurchaseItemModel> lines;
    double subtotal = 0.0;
    for (int p : productIndexes) {
        ProductPlan &plan = m_products[p];
        double quantity = orderQuantity(plan, p, day);
        // On the first day an empty shelf gets only 30% to 100% of a normal order, rounded up to
        // whole purchase packs, and at least one pack.
        if (plan.stock == 0 && day == 0)
            quantity = std::max(1.0, std::ceil(quantity * uniform(0.3, 1.0) / plan.purchasePack)) *
                       plan.purchasePack;
        // Prices drift up about six per cent a year, with the market's ups and downs.
        plan.rate = std::max(
            0.25,
            roundTo(plan.rate * std::exp(uniform(-0.035, 0.045) * std::sqrt(plan.coverDays / 30.0)), 0.25));
        // The selling rate follows each new purchase rate: 40.25 with margin 1.15 gives 46.2875,
        // which rounds to 46.5.
        plan.sellingRate = roundTo(plan.rate * plan.margin, 0.5);
        PurchaseLinePlan linePlan{p, quantity / plan.purchasePack, quantity, plan.rate};
        plans.push_back(linePlan);

        PurchaseItemModel line;
        line.productId = plan.id;
        line.unitQty = linePlan.packs;
        line.kgPerUnit = plan.purchasePack;
        line.quantity = quantity;
        line.unit = plan.unit;
        line.purchaseRate = plan.rate;
        line.totalCost = money(quantity * plan.rate);
        line.createdAt = m_now;
        subtotal += line.totalCost;
        lines.push_back(line);
    }

    PurchaseModel bill;
    bill.invoiceNumber = QStringLiteral("PUR-%1").arg(m_now.toMSecsSinceEpoch());
    bill.vendorId = m_sellerIds[seller];
    bill.purchaseDate = m_now;
    bill.subtotal = money(subtotal);
    // The discount is 1% of the subtotal rounded to a whole amount; extra cost is 150 to 1500 in
    // steps of 50.
    if (chance(0.15))
        bill.discount = std::round(subtotal * 0.01);
    if (chance(0.3))
        bill.additionalCost = 50.0 * uniformInt(3, 30);
    bill.totalAmount = money(bill.subtotal - bill.discount + bill.tax + bill.additionalCost);
    // 35% of bills are paid in full and 25% in part, rounded to 500 with at least 500 and at most
    // the total: 3200 at 0.5 gives 1600, then 1500. Otherwise no payment is set here.
    const double roll = uniform(0.0, 1.0);
    if (roll < 0.35)
        bill.paidAmount = bill.totalAmount;
    else if (roll < 0.6)
        bill.paidAmount =
            std::min(bill.totalAmount, std::max(500.0, roundTo(bill.totalAmount * uniform(0.3, 0.7), 500.0)));
    bill.balanceAmount = money(bill.totalAmount - bill.paidAmount);
    bill.paymentStatus = statusOf(bill.balanceAmount, bill.paidAmount);
    bill.paymentMethod = QString::fromLatin1(pickMethod(kPurchaseMethods, kPurchaseMethodWeights));
    if (chance(0.05))
        bill.notes = QStringLiteral("Delivered by truck");
    bill.createdBy = 1;
    bill.createdAt = m_now;
    bill.updatedAt = m_now;

    m_db.savePurchaseTransaction(bill, lines);
    // Stock is raised only after the save, by the planned quantities, which are the ones the lines
    // carried.
    for (const PurchaseLinePlan &line : plans)
        m_products[line.product].stock += line.quantity;
    m_counts.purchases += 1;
    m_counts.purchaseLines += static_cast<std::int64_t>(lines.size());
    // A payment made at the time of the bill is counted as one payment.
    if (bill.paidAmount > 0)
        m_counts.payments += 1;

    const bool correct = chance(0.01);
    if (!correct && bill.balanceAmount <= 0)
        return;
    // The stored id is needed only for a correction or for later instalments; the invoice number
    // finds it because stamps never repeat.
    const Row stored = m_db.rawQuery(QStringLiteral("SELECT id FROM purchases WHERE invoice_number = ?"),
                                     {bill.invoiceNumber})
                           .front();
    const std::int64_t purchaseId = asInt(stored.value(u"id"));
    if (correct)
        correctPurchaseLine(purchaseId, plans);
    // Runs after any correction, and reads the stored total and paid amount, so the instalments
    // cover what the corrected bill still owes.
    schedulePayments(false, purchaseId, 0.03, 5, 45);
}

void ShopSimulation::correctPurchaseLine(std::int64_t purchaseId, const std::vector<PurchaseLinePlan> &plans)
{
    // Items in id order are matched to plans by position, so this relies on the lines having been
    // saved in plan order.
    const Rows items = m_db.rawQuery(
        QStringLiteral("SELECT id FROM purchase_items WHERE purchase_id = ? ORDER BY id"), {purchaseId});
    const int index = uniformInt(0, static_cast<int>(plans.size()) - 1);
    const PurchaseLinePlan &line = plans[index];
    ProductPlan &plan = m_products[line.product];
    double packs = line.packs;
    double rate = line.rate;
    // Half the corrections change the pack count by one, never below one pack; the rest move the
    // rate up to 3% either way.
    if (chance(0.5))
        packs = packs > 1 && chance(0.5) ? packs - 1 : packs + 1;
    else
        rate = std::max(0.25, roundTo(rate * uniform(0.97, 1.03), 0.25));
    m_db.updatePurchaseItemTransaction(asInt(items[index].value(u"id")), packs, plan.purchasePack, rate);
    // Stock moves by the difference between the corrected and the original quantity, and the new
    // rate also becomes the base for later price drift.
    plan.stock += packs * plan.purchasePack - line.quantity;
    plan.rate = rate;
    plan.sellingRate = roundTo(rate * plan.margin, 0.5);
    m_counts.purchaseCorrections += 1;
}

std::optional<SaleLinePlan> ShopSimulation::planSaleLine(int product, bool regular)
{
    const ProductPlan &plan = m_products[product];
    const double step = plan.kind->looseStep;
    // A product with less than one loose step in stock cannot be sold at all.
    if (plan.stock < step)
        return std::nullopt;
    SaleLinePlan line;
    line.product = product;
    if (!plan.salePacks.empty() && chance(plan.kind->packShare)) {
        const double pack = plan.salePacks[uniformInt(0, static_cast<int>(plan.salePacks.size()) - 1)];
        // Pack counts are 1 plus a Poisson draw, so a 25-unit pack averages 1.6 packs and smaller
        // packs average 3.
        line.packs = 1 + poisson(meanPacks(pack) - 1);
        line.perPack = pack;
        line.quantity = line.packs * pack;
        // If the packs exceed stock they are cut to the whole packs that fit, which may be zero
        // and then sends the line to the loose branch.
        if (line.quantity > plan.stock) {
            line.packs = std::floor(plan.stock / pack);
            line.quantity = line.packs * pack;
        }
    }
    if (line.quantity <= 0) {
        line.packs = 0;
        line.perPack = 0;
        // A loose sale is whole steps, capped at the whole steps in stock: with step 0.5 and stock
        // 2.3 the cap is 2.0.
        line.quantity = std::min(step * (1 + poisson(plan.kind->meanLooseSteps - 1)),
                                 std::floor(plan.stock / step) * step);
    }
    line.rate = plan.sellingRate;
    // One in five sales to a regular buyer gets 2% off, rounded to 0.5 and at least 0.5.
    if (regular && chance(0.2))
        line.rate = std::max(0.5, roundTo(line.rate * 0.98, 0.5));
    return line;
}

void ShopSimulation::recordSale()
{
    std::int64_t buyer = m_walkIn;
    bool regular = false;
    // 35% of sales go to the walk-in buyer; otherwise up to four weighted draws seek a buyer who
    // has already joined, falling back to walk-in.
    if (!chance(0.35)) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const BuyerPlan &plan = m_buyers[m_buyerPick.pick(m_rng)];
            if (plan.id != 0) {
                buyer = plan.id;
                regular = true;
                break;
            }
        }
    }

    // The line count averages kMeanLinesPerSale and is capped at 12; up to three tries per wanted
    // line allow for repeats and empty shelves.
    const int wanted = std::min(12, 1 + poisson(kMeanLinesPerSale - 1));
    std::vector<SaleLinePlan> plans;
    for (int attempt = 0; attempt < wanted * 3 && static_cast<int>(plans.size()) < wanted; ++attempt) {
        const int product = static_cast<int>(m_productPick.pick(m_rng));
        if (std::any_of(plans.begin(), plans.end(),
                        [&](const SaleLinePlan &l) { return l.product == product; }))
            continue;
        if (std::optional<SaleLinePlan> line = planSaleLine(product, regular))
            plans.push_back(*line);
    }
    // When no line could be filled, no sale is recorded or counted.
    if (plans.empty())
        return;

    std::vector<SaleItemModel> lines;
    double subtotal = 0.0;
    for (const SaleLinePlan &plan : plans) {
        SaleItemModel line;
        line.productId = m_products[plan.product].id;
        line.unitQty = plan.packs;
        line.kgPerUnit = plan.perPack;
        line.quantity = plan.quantity;
        line.unit = m_products[plan.product].unit;
        line.sellingRate = plan.rate;
        line.totalAmount = money(plan.quantity * plan.rate);
        line.createdAt = m_now;
        subtotal += line.totalAmount;
        lines.push_back(line);
    }

    SaleModel bill;
    bill.invoiceNumber = QStringLiteral("INV-%1").arg(m_now.toMSecsSinceEpoch());
    bill.customerId = buyer;
    bill.saleDate = m_now;
    bill.subtotal = money(subtotal);
    if (chance(0.3))
        bill.discount = money(std::fmod(bill.subtotal, 10.0));
    bill.totalAmount = money(bill.subtotal - bill.discount + bill.tax);
    // Walk-in buyers always pay in full by Cash or UPI; regulars pay in full 55% of the time and
    // in part 20%, rounded to 10 with at least 10.
    if (!regular) {
        bill.paidAmount = bill.totalAmount;
        bill.paymentMethod = chance(0.65) ? QStringLiteral("Cash") : QStringLiteral("UPI");
    } else {
        const double roll = uniform(0.0, 1.0);
        if (roll < 0.55)
            bill.paidAmount = bill.totalAmount;
        else if (roll < 0.75)
            bill.paidAmount = std::min(bill.totalAmount,
                                       std::max(10.0, roundTo(bill.totalAmount * uniform(0.2, 0.8), 10.0)));
        bill.paymentMethod = QString::fromLatin1(pickMethod(kSaleMethods, kSaleMethodWeights));
    }
    bill.balanceAmount = money(bill.totalAmount - bill.paidAmount);
    bill.paymentStatus = statusOf(bill.balanceAmount, bill.paidAmount);
    bill.createdBy = 1;
    bill.createdAt = m_now;
    bill.updatedAt = m_now;

    m_db.saveSaleTransaction(bill, lines);
    for (const SaleLinePlan &line : plans)
        m_products[line.product].stock -= line.quantity;
    m_counts.sales += 1;
    m_counts.saleLines += static_cast<std::int64_t>(lines.size());
    if (bill.paidAmount > 0)
        m_counts.payments += 1;

    const bool correct = chance(0.005);
    if (!correct && bill.balanceAmount <= 0)
        return;
    const std::int64_t saleId = asInt(
        m_db.rawQuery(QStringLiteral("SELECT id FROM sales WHERE invoice_number = ?"), {bill.invoiceNumber})
            .front()
            .value(u"id"));
    if (correct)
        correctSaleLine(saleId, plans);
    schedulePayments(true, saleId, 0.06, 3, 40);
}

void ShopSimulation::correctSaleLine(std::int64_t saleId, const std::vector<SaleLinePlan> &plans)
{
    const Rows items =
        m_db.rawQuery(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ? ORDER BY id"), {saleId});
    const int index = uniformInt(0, static_cast<int>(plans.size()) - 1);
    const SaleLinePlan &line = plans[index];
    ProductPlan &plan = m_products[line.product];
    const double step = plan.kind->looseStep;
    // A loose line is treated as one pack holding its whole quantity, so a correction moves it by
    // one loose step.
    double packs = line.packs > 0 ? line.packs : 1.0;
    double perPack = line.packs > 0 ? line.perPack : line.quantity;
    const bool more = chance(0.5);
    if (line.packs > 0)
        packs = more || packs <= 1 ? packs + 1 : packs - 1;
    else
        perPack = more || perPack <= step ? perPack + step : perPack - step;
    // The line's own quantity counts as available because the correction replaces it: loose 1.5
    // with step 0.5 and 0.2 left cannot become 2.0, so it drops to 1.0.
    if (packs * perPack > plan.stock + line.quantity) { // not that much left: take less instead
        packs = line.packs > 0 ? std::max(1.0, line.packs - 1) : 1.0;
        perPack = line.packs > 0 ? line.perPack : std::max(step, line.quantity - step);
    }
    double rate = line.rate;
    // 30% of corrections also lower the rate by up to 5%, rounded to 0.5 and at least 0.5.
    if (chance(0.3))
        rate = std::max(0.5, roundTo(rate * uniform(0.95, 1.0), 0.5));
    m_db.updateSaleItemTransaction(asInt(items[index].value(u"id")), packs, perPack, rate);
    plan.stock += line.quantity - packs * perPack;
    m_counts.saleCorrections += 1;
}

void ShopSimulation::schedulePayments(bool sale, std::int64_t billId, double neverPaid, int fromDays,
                                      int toDays)
{
    const Row bill =
        m_db.rawQuery(sale ? QStringLiteral("SELECT total_amount, paid_amount FROM sales WHERE id = ?")
                           : QStringLiteral("SELECT total_amount, paid_amount FROM purchases WHERE id = ?"),
                      {billId})
            .front();
    const double total = asDouble(bill.value(u"total_amount"));
    // The amount owed is read from the store, so corrections and payments already made are
    // reflected.
    double left = money(total - asDouble(bill.value(u"paid_amount")));
    if (left <= 0)
        return;
    const int instalments = uniformInt(1, 3);
    QDate date = m_now.date();
    // Each instalment is 30% to 60% of what is left, rounded to 10, with the last paying the rest:
    // 1000 gives 450, then perhaps 280, then 270. The last may be skipped with chance neverPaid.
    for (int i = 0; i < instalments && left > 0; ++i) {
        const bool last = i == instalments - 1;
        if (last && chance(neverPaid))
            break;
        const double amount =
            last ? left : std::min(left, std::max(10.0, roundTo(left * uniform(0.3, 0.6), 10.0)));
        // Dates add up from the bill's day, so instalments fall in order; one past the last day
        // ends the plan and leaves the rest owing.
        date = date.addDays(uniformInt(fromDays, toDays));
        if (date > m_lastDay)
            break;
        m_due[date].push_back({sale, billId, amount, total});
        left = money(left - amount);
    }
}

void ShopSimulation::recordPayment(const DuePayment &due)
{
    PaymentModel payment;
    payment.referenceType = due.sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
    payment.referenceId = due.billId;
    payment.paymentType = due.sale ? QStringLiteral("Received") : QStringLiteral("Paid");
    payment.amount = due.amount;
    // The method is drawn again for each instalment, independent of the bill's method.
    payment.paymentMethod =
        QString::fromLatin1(due.sale ? pickMethod(kSaleMethods, kSaleMethodWeights)
                                     : pickMethod(kPurchaseMethods, kPurchaseMethodWeights));
    payment.paymentDate = m_now;
    // Cheques get a six-digit number, other non-cash methods twelve digits from two six-digit
    // draws, and cash none.
    if (payment.paymentMethod == QLatin1String("Cheque"))
        payment.referenceNumber = QStringLiteral("%1").arg(uniformInt(100000, 999999));
    else if (payment.paymentMethod != QLatin1String("Cash"))
        payment.referenceNumber =
            QStringLiteral("%1%2").arg(uniformInt(100000, 999999)).arg(uniformInt(100000, 999999));
    payment.createdBy = 1;
    payment.createdAt = m_now;
    // A refused payment stops the whole run with the controller's message.
    if (!m_payments.addPayment(payment, due.billTotal))
        throw std::runtime_error(m_payments.error().toStdString());
    m_counts.payments += 1;
}

} // namespace shop

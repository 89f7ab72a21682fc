#pragma once

#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "models/bill_list_row.h"
#include "models/customer_model.h"
#include "models/party_payment.h"
#include "models/party_row.h"
#include "models/party_statement.h"
#include "models/party_summary.h"
#include "models/payment_ledger_row.h"
#include "models/payment_model.h"
#include "models/print_bill_model.h"
#include "models/product_history_row.h"
#include "models/product_model.h"
#include "models/product_party_row.h"
#include "models/product_row.h"
#include "models/purchase_item_model.h"
#include "models/purchase_model.h"
#include "models/report_rows.h"
#include "models/sale_item_model.h"
#include "models/sale_model.h"
#include "models/stock_row.h"
#include "models/user_model.h"
#include "models/vendor_model.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

// The one owner of the store's connection. Synchronous: statements run one at a time on the UI thread.
// Table-specific operations live in database_helper_<area>.cpp.
class DatabaseHelper final
{
public:
    static constexpr int kSchemaVersion = 13;

    static DatabaseHelper &instance();
    // Closes the connection and forgets everything (tests only).
    static void resetForTesting();

    // The open connection; opens the store on first use. Throws StoreError when it cannot be opened.
    SqliteConnection &database();
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    QString getDatabasePath() const;
    // Path of the copy made, or nothing when there is no store file yet.
    std::optional<QString> createBackup(const QString &label);
    // The file a backup labelled `label` goes to (the store's pages are checkpointed first), for a copy
    // made on another connection; none when the store has no file yet.
    std::optional<QString> prepareBackup(const QString &label);

    // Generic operations; `executor` runs them inside a transaction.
    std::int64_t insert(const QString &table, const Row &values, Executor *executor = nullptr);
    int update(const QString &table, const Row &values, const QString &where = {},
               const std::vector<Value> &whereArgs = {}, Executor *executor = nullptr);
    int remove(const QString &table, const QString &where, const std::vector<Value> &whereArgs = {});
    Rows query(const QString &table, const QueryOptions &options = {}, Executor *executor = nullptr);
    Rows rawQuery(const QString &sql, const std::vector<Value> &args = {});
    std::optional<Row> queryById(const QString &table, std::int64_t id, Executor *executor = nullptr);

    // Runs action(Executor&) in one transaction: committed when it returns, rolled back when it throws.
    template<typename Action> auto transaction(Action &&action) -> std::invoke_result_t<Action, Executor &>;

    // Products
    ProductModel createProduct(const ProductModel &product);
    int updateProduct(const ProductModel &product);
    std::optional<ProductModel> getProductById(std::int64_t id);
    std::vector<ProductModel> getAllProducts();
    // The active products as the catalogue lists them, in row order.
    std::vector<ProductRow> getActiveProductRows();
    int deactivateProduct(std::int64_t id);
    int deleteProduct(std::int64_t id);
    // The first active product (row order) named `name`, blanks around either name and the case of ASCII
    // letters ignored; `exceptId` is left out.
    std::optional<ProductModel> findActiveProductByName(const QString &name,
                                                        std::optional<std::int64_t> exceptId = std::nullopt);
    enum class ProductRemoval
    {
        Deleted,
        Deactivated,
        NotFound
    };
    // In one transaction: a product that no purchase or sale line, stock batch or movement refers to is
    // deleted with its seller links; any other is deactivated, so every bill keeps its lines. Decided by
    // looking, not by the foreign keys, which stores of versions 1 and 2 do not enforce.
    ProductRemoval removeProduct(std::int64_t id);

    // Buyers
    CustomerModel createCustomer(const CustomerModel &customer);
    int updateCustomer(const CustomerModel &customer);
    std::optional<CustomerModel> getCustomerById(std::int64_t id);
    std::vector<CustomerModel> getAllCustomers();
    std::vector<CustomerModel> searchCustomers(const QString &text);
    // Buyers as the list shows them, in row order: all, or those active or inactive; or those found by
    // searchCustomers.
    std::vector<PartyRow> getCustomerRows(std::optional<bool> active = std::nullopt);
    std::vector<PartyRow> searchCustomerRows(const QString &text);
    // Every buyer's sales added up (total, received, pending; 0 without sales), by name.
    std::vector<PartySummary> getBuyersSummary();

    // Sellers
    std::vector<VendorModel> getAllVendors();
    // Every seller as the list shows it, in row order.
    std::vector<PartyRow> getVendorRows();
    std::optional<VendorModel> getVendorById(std::int64_t id);
    int updateVendor(const VendorModel &vendor);
    VendorModel createVendorWithProducts(const VendorModel &vendor,
                                         const std::vector<std::int64_t> &productIds);
    int updateVendorWithProducts(const VendorModel &vendor, const std::vector<std::int64_t> &productIds);
    std::vector<std::int64_t> getVendorProductIds(std::int64_t vendorId);
    std::vector<ProductModel> getVendorAssignedProducts(std::int64_t vendorId);
    Rows getVendorProductsSupplied(std::int64_t vendorId);
    // Every seller's purchases added up (total, paid, pending; 0 without purchases), by name.
    std::vector<PartySummary> getSellersSummary();

    // One product's buyers and sellers, in party id order, each with the product's lines in the period
    // added up. `search` keeps parties whose name or phone contains it (ASCII letters in any case; "%",
    // "_" and "\" stand for themselves). Dates are date-time texts, empty for none; `to` takes in every
    // date-time that starts with it ("yyyy-MM-dd" ends with that day). Buyers: those with lines in the
    // period. Sellers: those with lines in the period and those linked to the product (0, no date).
    std::vector<ProductPartyRow> getProductBuyers(std::int64_t productId, const QString &search = {},
                                                  const QString &from = {}, const QString &to = {});
    std::vector<ProductPartyRow> getProductSuppliers(std::int64_t productId, const QString &search = {},
                                                     const QString &from = {}, const QString &to = {});
    // The product's lines on one party's bills in the period, newest bill first.
    std::vector<ProductHistoryRow> getBuyerProductHistory(std::int64_t productId, std::int64_t customerId,
                                                          const QString &from = {}, const QString &to = {});
    std::vector<ProductHistoryRow> getSupplierProductHistory(std::int64_t productId, std::int64_t vendorId,
                                                             const QString &from = {},
                                                             const QString &to = {});

    // Purchases and stock. A failed step rolls the whole bill back: StoreError or LedgerError.
    void savePurchaseTransaction(const PurchaseModel &purchase, const std::vector<PurchaseItemModel> &items);
    std::vector<PurchaseModel> getPurchases();
    std::vector<PurchaseModel> getPurchasesByVendor(std::int64_t vendorId);
    std::vector<PurchaseItemModel> getPurchaseItemsByPurchaseId(std::int64_t purchaseId);

    // Sales, consuming stock batches oldest first.
    void saveSaleTransaction(const SaleModel &sale, const std::vector<SaleItemModel> &items);
    double getAvailableStockQuantity(std::int64_t productId);
    Rows getStockDetails();
    // The same rows as getStockDetails, read straight into their structs.
    std::vector<StockRow> getStockRows();
    std::vector<SaleModel> getSales();
    std::vector<SaleModel> getSalesByCustomer(std::int64_t customerId);
    std::vector<SaleItemModel> getSaleItemsBySaleId(std::int64_t saleId);

    // Corrections of recorded lines.
    void updateSaleItemTransaction(std::int64_t saleItemId, double unitQty, double kgPerUnit,
                                   double sellingRate);
    void updatePurchaseItemTransaction(std::int64_t purchaseItemId, double unitQty, double kgPerUnit,
                                       double purchaseRate);

    // A bill with its party, lines and payments, as a bill document prints it; LedgerError "Sale not found"
    // or "Purchase not found".
    PrintBillModel getPrintBill(const QString &type, std::int64_t id);

    // Payments. Each writes the payment and re-derives its bill's paid amount, balance and status in one
    // transaction, from the bill's total as stored then (`billTotal` only counts for a reference type that
    // names no bill): StoreError or LedgerError. A correction writes amount, method, date, reference
    // number and notes; who recorded the payment and when stay.
    void addPaymentTransaction(const PaymentModel &payment, double billTotal);
    void updatePaymentTransaction(const PaymentModel &payment, double billTotal);
    std::vector<PaymentModel> getPaymentsByReference(const QString &referenceType, std::int64_t referenceId);
    Rows getPaymentsByCustomerId(std::int64_t customerId);
    Rows getPaymentsByVendorId(std::int64_t vendorId);
    Rows getBuyerProductsBought(std::int64_t customerId);

    double _getCurrentStock(std::int64_t productId, Executor &executor);

    // The payments ledger: every payment with its party and bill, newest payment date first (then newest
    // id). `methods` empty takes every method; the search, in any ASCII letter case, is looked for in the
    // party name ("Direct" for a payment against no sale or purchase), the invoice reference, the
    // reference number and the method. A window is read from the newest end, or from the oldest end when
    // `fromOldest` (then `offset` counts from there), in list order either way. `matches` is the
    // filter's count when known: a search matching few payments among many has its windows gathered
    // from what matches and sorted instead of walking the whole ledger in date order.
    struct PaymentLedgerFilter
    {
        QStringList methods;
        QString search;
    };
    std::int64_t countPaymentLedger(const PaymentLedgerFilter &filter);
    std::vector<PaymentLedgerRow> getPaymentLedgerWindow(const PaymentLedgerFilter &filter,
                                                         std::int64_t offset, std::int64_t limit,
                                                         bool fromOldest = false, std::int64_t matches = -1);
    // The sales or purchases list ("Sale" or "Purchase"): newest bill date first, then newest creation
    // time (then newest id). The search, in any ASCII letter case, is looked for in the invoice number
    // and the party's name. Windows as for the payments ledger.
    std::int64_t countBillList(const QString &type, const QString &search);
    // `matches`, the count of the search when known, lets a window of few matches gather them.
    std::vector<BillListRow> getBillListWindow(const QString &type, const QString &search,
                                               std::int64_t offset, std::int64_t limit,
                                               bool fromOldest = false, std::int64_t matches = -1);
    // Totals of the bills dated with the given day and month, and the balances and totals of all bills.
    struct BillListTotals
    {
        double day = 0, month = 0, balances = 0, totals = 0;
    };
    BillListTotals getBillListTotals(const QString &type, const QString &day, const QString &month);
    // Money in and out of the payments dated with the given day ("yyyy-MM-dd") and month ("yyyy-MM").
    struct PaymentFlows
    {
        double dayIn = 0, monthIn = 0, dayOut = 0, monthOut = 0;
    };
    PaymentFlows getPaymentFlows(const QString &day, const QString &month);

    // The reports. The bills passing a list's search, counted and summed (every bill: from the month
    // totals the triggers keep).
    ReportSums getBillListSums(const QString &type, const QString &search);
    // Every sale line with its sale, newest sale first (then the highest sale id, then the line in entry
    // order); the search, in any ASCII letter case, is looked for in the invoice number, the buyer's name
    // and the product's name. `total`, `paid` and `balance` of the sums are the sales value, FIFO cost and
    // profit. A window is read through the matches when there are few (`matches`, as counted), else along
    // the date order.
    ReportSums getSoldLineSums(const QString &search);
    std::vector<SoldLineRow> getSoldLinesWindow(const QString &search, std::int64_t offset,
                                                std::int64_t limit, bool fromOldest = false,
                                                std::int64_t matches = -1);
    // The whole edit log, newest first; the search is looked for in who, what and the change.
    std::int64_t countEditLog(const QString &search);
    std::vector<EditLogRow> getEditLogWindow(const QString &search, std::int64_t offset, std::int64_t limit,
                                             bool fromOldest = false);

    // A party's statement in pages, newest bill first (then the highest id); a buyer's sales or a
    // seller's purchases. Totals are sums in the store; payments are those against the party's bills.
    PartyStatementTotals getPartyStatementTotals(BillType type, std::int64_t partyId);
    // The sum of the payments against the party's bills, reversals included. It visits every payment,
    // so screens read it only when they show it.
    double getPartyNetPaid(BillType type, std::int64_t partyId);
    PartyLinesPage getPartyLinesPage(BillType type, std::int64_t partyId,
                                     const std::optional<BillCursor> &after, int bills);
    // Newest payment date first, then the highest id.
    std::vector<PartyPayment> getPartyPaymentsPage(BillType type, std::int64_t partyId,
                                                   const std::optional<PaymentCursor> &after, int limit);
    // The party's bills with a balance above 0, in the statement's order.
    std::vector<PendingBill> getPartyPendingBills(BillType type, std::int64_t partyId,
                                                  const std::optional<BillCursor> &after, int limit);
    // The newest rows of the edit log about one record ("Customer", "Vendor", "Product" and its id).
    std::vector<AuditLogRow> getAuditLog(const QString &referenceType, std::int64_t referenceId, int limit);

    // Current stock of every product that has some, by product id: one grouped query.
    std::unordered_map<std::int64_t, double> getCurrentStockByProduct();
    bool invoiceNumberExists(BillType type, const QString &number);
    // The candidate when no bill of the type uses it, else the next free number: the digits it ends in
    // count up with their width kept ("INV-000999" → "INV-001000", "INV-999999" → "INV-000000").
    QString nextFreeInvoiceNumber(BillType type, const QString &candidate);

    // Dashboard. Read-only; bounds are date-time texts compared as text, missing sums read as 0.
    double getDashboardSales(const QString &start, const QString &end);
    double getDashboardPurchases(const QString &start, const QString &end);
    double getDashboardProfit(const QString &start, const QString &end);
    double getDashboardStockValue();
    // t_date, p_total, s_total: one row per day with a bill, oldest first.
    Rows getDashboardChartData(const QString &start, const QString &end);
    // name, amount: what is still owed to each active seller, largest first.
    Rows getDashboardSellerPending();
    // The ten newest bill lines of active products, purchases and sales together.
    Rows getDashboardRecentTransactions();
    std::int64_t getLowStockCount();
    // Sales with a balance whose date is more than 30 days before the store's current date.
    std::int64_t getDashboardOverdueSalesCount();

    // Users. Each first makes sure the Google sign-in columns exist.
    UserModel createUser(const UserModel &user);
    int updateUser(const UserModel &user);
    std::optional<UserModel> getUserById(std::int64_t id);
    std::optional<UserModel> getUserByUsername(const QString &username);
    // Trimmed and lower-cased; matches the e-mail address or the user name without regard to case.
    std::optional<UserModel> getUserByEmail(const QString &email);
    std::optional<UserModel> getUserByGoogleId(const QString &googleId);
    // Adds google_id, email and avatar_url to users when missing; errors are ignored.
    void _ensureGoogleAuthColumns();

private:
    DatabaseHelper() = default;

    void _initDB();
    void _discoverLegacyDatabase(const QString &storePath);
    void _ensureVendorProductsTableExists(Executor &executor);
    Executor executorFor(Executor *executor);
    // Rows of a table read into records.
    template<typename Model>
    std::vector<Model> queryModels(const QString &table, const QString &where, const std::vector<Value> &args,
                                   const QString &orderBy)
    {
        QueryOptions options;
        options.where = where;
        options.whereArgs = args;
        options.orderBy = orderBy;
        std::vector<Model> result;
        for (const Row &row : query(table, options))
            result.push_back(Model::fromMap(row));
        return result;
    }

    // Begins a transaction, or a savepoint inside one already running.
    class TransactionGuard final
    {
    public:
        explicit TransactionGuard(SqliteConnection &connection);
        ~TransactionGuard();
        void commit();

    private:
        SqliteConnection &m_connection;
        QString m_savepoint;
        bool m_done = false;
    };

    std::unique_ptr<SqliteConnection> m_connection;
};

template<typename Action>
auto DatabaseHelper::transaction(Action &&action) -> std::invoke_result_t<Action, Executor &>
{
    SqliteConnection &connection = database();
    TransactionGuard guard(connection);
    Executor executor(connection);
    if constexpr (std::is_void_v<std::invoke_result_t<Action, Executor &>>) {
        action(executor);
        guard.commit();
    } else {
        auto result = action(executor);
        guard.commit();
        return result;
    }
}

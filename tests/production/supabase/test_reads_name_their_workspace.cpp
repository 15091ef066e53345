// The reads of many children by their parents' ids (allocations of charges or payments, adjustments
// of late fees) name the workspace too, in every request they are sent as: also when the list of
// ids is too long for one request and the read goes without it, which would otherwise read that
// table across every workspace the user belongs to. A scripted data interface records the requests.
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"

#include "support/await_task.h"
#include "support/scripted_list_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString kWorkspace = QStringLiteral("6f1c2b3a-0000-4000-8000-00000000000a");

QStringList ids(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("6f1c2b3a-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
    return list;
}

using Read = std::function<void(SupabaseClient&, const QStringList&)>;

} // namespace

Q_DECLARE_METATYPE(Read)

class TestReadsNameTheirWorkspace : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_folder;

    std::unique_ptr<SupabaseClient> clientOf(const ScriptedListServer& server)
    {
        SupabaseClientOptions options;
        options.url = server.url();
        options.publishableKey = QStringLiteral("key");
        options.sessionStorageKey = QStringLiteral("test-reads-name-their-workspace");
        options.preferencesFile = m_folder.filePath(QStringLiteral("preferences.ini"));
        options.credentialStoreTimeout = std::chrono::milliseconds(200);
        auto client = std::make_unique<SupabaseClient>(options);
        awaitTask(client->start());
        return client;
    }

private Q_SLOTS:
    void everyRequestNamesTheWorkspace_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("table");
        const Read rentCharges = [](SupabaseClient& client, const QStringList& items) {
            awaitTask(SupabasePaymentAllocationRepository(client).getAllocationsForRentCharges(kWorkspace, items));
        };
        const Read payments = [](SupabaseClient& client, const QStringList& items) {
            awaitTask(SupabasePaymentAllocationRepository(client).getAllocationsForPayments(kWorkspace, items));
        };
        const Read charges = [](SupabaseClient& client, const QStringList& items) {
            awaitTask(SupabasePaymentAllocationRepository(client).getAllocationsForCharges(kWorkspace, items));
        };
        // One request; a few, split on the list; one without the list.
        for (const int items : {3, 500, 3000}) {
            QTest::addRow("allocations of %d rent charges", items) << rentCharges << items << "payment_allocations";
            QTest::addRow("allocations of %d payments", items) << payments << items << "payment_allocations";
            QTest::addRow("allocations of %d ledger charges", items) << charges << items << "payment_allocations";
        }
        const Read workspace = [](SupabaseClient& client, const QStringList&) {
            awaitTask(SupabasePaymentAllocationRepository(client).getAllocationsForWorkspace(kWorkspace));
        };
        QTest::newRow("every allocation of the workspace") << workspace << 0 << "payment_allocations";
    }
    void everyRequestNamesTheWorkspace()
    {
        QFETCH(Read, read);
        QFETCH(int, items);
        QFETCH(QString, table);
        ScriptedListServer server;
        const std::unique_ptr<SupabaseClient> client = clientOf(server);
        read(*client, ids(items));
        QVERIFY(!server.requests.isEmpty());
        for (qsizetype i = 0; i < server.requests.size(); ++i) {
            QCOMPARE(server.paths[i], QStringLiteral("/rest/v1/") + table);
            QCOMPARE(server.requests[i].queryItemValue(QStringLiteral("workspace_id")),
                     QStringLiteral("eq.") + kWorkspace);
        }
    }

    // The adjustments of a workspace's late fees: the scripted rows are no late fees, so the read
    // fails once both requests are sent; what matters is what they asked for.
    void lateFeeAdjustmentsNameTheWorkspace_data()
    {
        QTest::addColumn<int>("fees");
        QTest::newRow("a few fees") << 3;
        QTest::newRow("more fees than a few requests name") << 10000;
    }
    void lateFeeAdjustmentsNameTheWorkspace()
    {
        QFETCH(int, fees);
        ScriptedListServer server;
        server.rows = fees;
        const std::unique_ptr<SupabaseClient> client = clientOf(server);
        try {
            awaitTask(SupabaseLateFeeRepository(*client).getCharges(kWorkspace));
        } catch (const std::exception&) {
        }
        QVERIFY(server.paths.contains(QStringLiteral("/rest/v1/late_fee_adjustments")));
        for (qsizetype i = 0; i < server.requests.size(); ++i)
            QCOMPARE(server.requests[i].queryItemValue(QStringLiteral("workspace_id")),
                     QStringLiteral("eq.") + kWorkspace);
    }
};

QTEST_GUILESS_MAIN(TestReadsNameTheirWorkspace)
#include "test_reads_name_their_workspace.moc"

/*
 * Compares the look-ups of IdTable with those of a plain hash keyed by the id's text. The same id
 * and value pairs go through byText and byIdTable, in both modes for repeated ids, and the two
 * vectors of results must be equal. Short lists of near-identical ids test what counts as the same
 * id, and long random lists test volume, repeats and absent ids. A table that nothing was added to
 * is checked against literal results.
 */
#include "core/utils/id_table.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <QUuid>

namespace {

// What a table keyed by text gives: the reference the look-ups are compared with.
std::vector<qint64> byText(const QList<std::pair<QString, qint64>>& given, IdTable::Repeated repeated,
                           const QStringList& asked)
{
    QHash<QString, qint64> table;
    for (const auto& [id, value] : given) {
        // The first value of an id goes in under both modes. A later one is added to it when
        // summing and dropped otherwise: 5 then 7 for one id gives 12 or 5.
        if (!table.contains(id))
            table.insert(id, value);
        else if (repeated == IdTable::Repeated::summed)
            table[id] += value;
    }
    std::vector<qint64> values;
    // One value per asked id, in the order asked, so an id asked twice appears twice and an absent
    // one gives kNone.
    for (const QString& id : asked)
        values.push_back(table.value(id, IdTable::kNone));
    return values;
}

std::vector<qint64> byIdTable(const QList<std::pair<QString, qint64>>& given, IdTable::Repeated repeated,
                              const QStringList& asked)
{
    IdTable table(repeated);
    table.reserve(given.size());
    for (const auto& [id, value] : given)
        table.add(id, value);
    // The return type is spelled out because a lambda would otherwise deduce QString and return a
    // copy. The reference points into asked, which outlives the call.
    return table.lookUp(asked.size(), [&asked](qsizetype i) -> const QString& { return asked[i]; });
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class TestIdTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ids that are the same text are the same id, and no others: an upper-case UUID, one with a
    // letter beyond f, or one beyond ASCII is another id than the lower-case UUID it resembles.
    void idsAreTheirTexts_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("asked");
        const QString id = QStringLiteral("6a96d09d-5ec2-443c-b70b-d3e04fcc4a71");
        QTest::newRow("a UUID and its upper case")
            << QStringList{id, id.toUpper()} << QStringList{id, id.toUpper(), id};
        // The lower-case id was not given, so it must come back as kNone while the upper case
        // gives 10.
        QTest::newRow("the upper case alone") << QStringList{id.toUpper()} << QStringList{id, id.toUpper()};
        QTest::newRow("a letter beyond f") << QStringList{id} << QStringList{QString(id).replace(0, 1, u'g')};
        // U+0661 is a digit one of another script. It replaces the final 1 of the id, so code that
        // goes by a character's digit value would take the two for the same id.
        QTest::newRow("beyond ASCII") << QStringList{QString(id).replace(35, 1, QChar(0x0661)), id}
                                      << QStringList{QString(id).replace(35, 1, QChar(0x0661)),
                                                     QString(id).replace(35, 1, u'1'), id};
        // The low byte of U+0139 is 0x39, the ASCII code of 9. Cutting the code unit to a byte
        // would make the given id equal to the asked one with a 9, which must be absent.
        QTest::newRow("a code unit that ends in a digit's byte")
            << QStringList{QString(id).replace(3, 1, QChar(0x0139)), id}
            << QStringList{QString(id).replace(3, 1, QChar(0x0139)), QString(id).replace(3, 1, u'9')};
        // Same length and same hex digits in the same order, with only the first dash moved one
        // place. Skipping dashes without checking where they stand would merge the two.
        QTest::newRow("dashes elsewhere") << QStringList{QStringLiteral("6a96d09d5-ec2-443c-b70b-d3e04fcc4a71"), id}
                                          << QStringList{QStringLiteral("6a96d09d5-ec2-443c-b70b-d3e04fcc4a71"), id};
        QTest::newRow("texts of other forms")
            << QStringList{QStringLiteral("tenancy-1"), QString(), QStringLiteral("tenancy-2")}
            << QStringList{QStringLiteral("tenancy-2"), QString(), QStringLiteral("tenancy-3"), id};
        // Both ends of the 128-bit range are ordinary ids here, and neither may double as a marker
        // for an empty slot. The id ending in e is one below the top and must be absent.
        QTest::newRow("all zeros and all f") << QStringList{QStringLiteral("00000000-0000-0000-0000-000000000000"),
                                                            QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")}
                                             << QStringList{QStringLiteral("00000000-0000-0000-0000-000000000000"),
                                                            QStringLiteral("ffffffff-ffff-ffff-ffff-fffffffffffe"),
                                                            QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")};
    }
    void idsAreTheirTexts()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, asked);
        // No row gives an id twice, so both modes must return the same values.
        for (const IdTable::Repeated repeated : {IdTable::Repeated::summed, IdTable::Repeated::firstKept}) {
            QList<std::pair<QString, qint64>> values;
            // Distinct values make a mix-up visible: two ids given as 10 and 11 but wrongly merged
            // would show 21 when summed, or 10 for both when the first is kept.
            for (qsizetype i = 0; i < given.size(); ++i)
                values.append({given[i], 10 + i});
            QCOMPARE(byIdTable(values, repeated, asked), byText(values, repeated, asked));
        }
    }

    // Long lists, split into many parts, with ids given several times and ids asked for that are
    // not there: every value as a table keyed by text gives it, summed or the first one kept.
    void longListsAsATableByText_data()
    {
        QTest::addColumn<int>("ids");
        QTest::newRow("one part") << 500;
        QTest::newRow("many parts") << 60000;
    }
    void longListsAsATableByText()
    {
        QFETCH(int, ids);
        // The fixed seed repeats the same picks and values in each run. The UUIDs come from
        // createUuid and differ between runs.
        QRandomGenerator random(45);
        QStringList known;
        // Every seventh id is not a UUID, so both kinds of id are mixed in one table.
        for (int i = 0; i < ids; ++i)
            known << (i % 7 == 0 ? QStringLiteral("charge-%1").arg(i) : newId());
        QList<std::pair<QString, qint64>> given;
        // Twice as many pairs as ids means that some ids must repeat. The sums stay small: 120,000
        // values below 5,000,000 come to less than 6e11.
        for (int i = 0; i < ids * 2; ++i)
            given.append({known[random.bounded(ids)], random.bounded(1, 5'000'000)});
        QStringList asked;
        // Every fifth id asked for is freshly made, and so is practically certain to be absent.
        for (int i = 0; i < ids * 2; ++i)
            asked << (i % 5 == 0 ? newId() : known[random.bounded(ids)]);
        for (const IdTable::Repeated repeated : {IdTable::Repeated::summed, IdTable::Repeated::firstKept})
            QVERIFY(byIdTable(given, repeated, asked) == byText(given, repeated, asked));
    }

    void emptyTable()
    {
        const IdTable table(IdTable::Repeated::summed);
        const QStringList asked = {newId(), QStringLiteral("x")};
        QCOMPARE(table.lookUp(asked.size(), [&asked](qsizetype i) -> const QString& { return asked[i]; }),
                 (std::vector<qint64>{IdTable::kNone, IdTable::kNone}));
        // Asking for nothing gives an empty vector, not one holding kNone.
        QVERIFY(table.lookUp(0, [&asked](qsizetype i) -> const QString& { return asked[i]; }).empty());
    }
};

QTEST_GUILESS_MAIN(TestIdTable)
#include "test_id_table.moc"

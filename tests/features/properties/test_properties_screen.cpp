#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/load_state_view.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/properties/presentation/property_card.h"
#include "platform/ui/navigator.h"

#include <QLabel>
#include <QTest>

namespace {

QString textOf(QWidget* card, const char* objectName)
{
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QStringLiteral("(none)");
}

} // namespace

class TestPropertiesScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutABackEndAsksToSignIn()
    {
        UlmoraApp window;
        auto* page = new PropertiesScreen;
        window.setHome(page);
        window.show();
        QCOMPARE(page->status(), PropertiesScreen::LoadStatus::error);
        QCOMPARE(page->loadView()->state(), LoadStateView::State::error);
        QCOMPARE(page->loadView()->errorCard()->message(), QStringLiteral("Sign in to see your properties."));
        QVERIFY(page->loadView()->errorCard()->retryButton()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        // Retry tries again and ends the same way; adding needs a loaded workspace.
        page->loadView()->errorCard()->retryButton()->click();
        QCOMPARE(page->status(), PropertiesScreen::LoadStatus::error);
        page->addProperty();
        QCOMPARE(window.navigator()->routeCount(), 1);
    }

    void cardFigures_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("collected");
        QTest::addColumn<qint64>("outstanding");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("collectedText");
        QTest::addColumn<QString>("outstandingText");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("filled");
        QTest::newRow("nothing") << 0LL << 0LL << 0LL << "₹0"
                                 << "₹0"
                                 << "₹0"
                                 << "0% collected" << 0.0;
        QTest::newRow("paise dropped, not rounded") << 199999LL << 1999LL << 198000LL << "₹1,999"
                                                    << "₹19"
                                                    << "₹1,980"
                                                    << "1% collected" << 1999.0 / 199999.0;
        QTest::newRow("collected without expected") << 0LL << 50000LL << 0LL << "₹0"
                                                    << "₹500"
                                                    << "₹0"
                                                    << "0% collected" << 0.0;
        QTest::newRow("more than expected") << 1000000LL << 1500000LL << 0LL << "₹10,000"
                                            << "₹15,000"
                                            << "₹0"
                                            << "150% collected" << 1.0;
        QTest::newRow("half rounds up") << 800LL << 100LL << 700LL << "₹8"
                                        << "₹1"
                                        << "₹7"
                                        << "13% collected" << 0.125;
    }
    void cardFigures()
    {
        QFETCH(qint64, expected);
        QFETCH(qint64, collected);
        QFETCH(qint64, outstanding);
        Property property;
        property.id = QStringLiteral("p1");
        property.name = QStringLiteral("Lake View");
        PropertyRentSummary summary;
        summary.expectedMinorUnits = expected;
        summary.collectedMinorUnits = collected;
        summary.outstandingMinorUnits = outstanding;
        PropertyCard card(property, summary, {});
        QTEST(textOf(&card, "expectedValue"), "expectedText");
        QTEST(textOf(&card, "collectedValue"), "collectedText");
        QTEST(textOf(&card, "outstandingValue"), "outstandingText");
        QTEST(textOf(&card, "collectionPercent"), "percent");
        QTEST(card.progress()->fraction(), "filled");
    }

    void cardHeaderAndActions()
    {
        Property property;
        property.name = QStringLiteral("Market Row");
        property.type = PropertyType::commercial;
        property.totalUnits = 3;
        property.occupiedUnits = 2;
        property.vacantUnits = 1;
        int viewed = 0;
        PropertyCard card(property, {}, {[&viewed] { ++viewed; }, {}, {}});
        QCOMPARE(textOf(&card, "propertyDetail"), QStringLiteral(" • Commercial"));
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("propertyTypeSymbol"))->property("symbol").toString(),
                 QStringLiteral("storefront"));
        QCOMPARE(textOf(&card, "unitsValue"), QStringLiteral("3"));
        QCOMPARE(textOf(&card, "occupiedValue"), QStringLiteral("2"));
        QCOMPARE(textOf(&card, "vacantValue"), QStringLiteral("1"));
        QVERIFY(!card.isTappable());
        card.viewUnitsButton()->click();
        QCOMPARE(viewed, 1);
    }
};

QTEST_MAIN(TestPropertiesScreen)
#include "test_properties_screen.moc"

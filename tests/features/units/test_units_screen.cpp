#include "app/navigation/shell_navigation_intent.h"
#include "app/ulmora_app.h"
#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/error_state_card.h"
#include "features/units/presentation/units_screen.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QTest>

// The units page while the back-end client has not started (no sign-in).
class TestUnitsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void withoutAClientItAsksToSignIn()
    {
        ShellNavigationIntent::unitsPropertyFilter().set(QStringLiteral("property-1"));
        UlmoraApp window;
        auto* page = new UnitsScreen;
        window.setHome(page);
        window.show();
        // The pending filter is taken for this visit and cleared for later ones.
        QCOMPARE(page->propertyFilterId(), std::optional<QString>(QStringLiteral("property-1")));
        QCOMPARE(ShellNavigationIntent::unitsPropertyFilter().value(), std::nullopt);
        QCOMPARE(page->status(), UnitsScreen::LoadStatus::error);
        QVERIFY(page->errorCard()->isVisible());
        QCOMPARE(page->errorCard()->message(), QStringLiteral("Sign in to see your units."));
        QVERIFY(page->errorCard()->retryButton()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(!page->unitsContent()->isVisible());

        page->errorCard()->retryButton()->click();
        QCOMPARE(page->status(), UnitsScreen::LoadStatus::error);
        QCOMPARE(page->errorCard()->message(), QStringLiteral("Sign in to see your units."));
        // Adding needs a loaded workspace.
        page->addUnit();
        QCOMPARE(window.navigator()->routeCount(), 1);
    }
};

QTEST_MAIN(TestUnitsScreen)
#include "test_units_screen.moc"

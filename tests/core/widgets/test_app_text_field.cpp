#include "app/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_frame.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestAppTextField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void hiddenTextShowsBullets()
    {
        AppTextField field;
        field.setHiddenText(true);
        field.setText(QStringLiteral("pa'ss"));
        QCOMPARE(field.lineEdit()->displayText(), QString(5, QChar(0x2022)));
        QVERIFY(!field.smartQuotesEnabled());
        QVERIFY(!field.smartDashesEnabled());
        QVERIFY(field.lineEdit()->inputMethodHints().testFlag(Qt::ImhHiddenText));

        field.setHiddenText(false);
        QCOMPARE(field.lineEdit()->displayText(), QStringLiteral("pa'ss"));
        QVERIFY(field.smartQuotesEnabled());
        QVERIFY(!field.lineEdit()->inputMethodHints().testFlag(Qt::ImhHiddenText));
        QCOMPARE(field.text(), QStringLiteral("pa'ss"));
    }

    void eyeButtonTogglesHiding()
    {
        AppTextField field;
        field.setHiddenText(true);
        field.setTrailingButton(QStringLiteral("visibility"), QStringLiteral("Show password"),
                                [&field] { field.setHiddenText(!field.isHiddenText()); });
        field.show();
        QVERIFY(field.trailingButton()->isVisible());
        QTest::mouseClick(field.trailingButton(), Qt::LeftButton);
        QVERIFY(!field.isHiddenText());
    }

    void hintAndErrorUnderTheField()
    {
        AppTextField field;
        field.setHint(QStringLiteral("Email"));
        field.show();
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Email"));
        auto* error = field.findChild<QLabel*>(QStringLiteral("fieldError"));
        auto* frame = field.findChild<FieldFrame*>();
        QVERIFY(!error->isVisible());
        QVERIFY(!frame->hasError());

        field.setErrorText(QStringLiteral("Enter a valid email address"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Enter a valid email address"));
        QVERIFY(error->geometry().top() >= frame->geometry().bottom());
        QVERIFY(frame->hasError());

        field.setErrorText({});
        QVERIFY(!error->isVisible());
        QVERIFY(!frame->hasError());
    }

    void enterOnDoneSubmitsAndOnNextMovesOn()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* first = new AppTextField;
        auto* second = new AppTextField;
        layout->addWidget(first);
        layout->addWidget(second);
        int submits = 0;
        first->setInputAction(InputAction::next);
        first->setOnSubmit([&submits] { ++submits; });
        second->setInputAction(InputAction::done);
        second->setOnSubmit([&submits] { ++submits; });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        first->setFocus();
        QTest::keyClick(first->lineEdit(), Qt::Key_Return);
        QCOMPARE(submits, 0);
        QCOMPARE(QApplication::focusWidget(), second->lineEdit());
        QTest::keyClick(second->lineEdit(), Qt::Key_Return);
        QCOMPARE(submits, 1);
    }

    void onChangedFollowsTyping()
    {
        AppTextField field;
        QStringList seen;
        field.setOnChanged([&seen](const QString& text) { seen << text; });
        field.show();
        QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
        QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    }
};

QTEST_MAIN(TestAppTextField)
#include "test_app_text_field.moc"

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

    // A field's error shows when its form checks it, follows the text while it is wrong and goes as
    // soon as the text is right (a key at a time: "1" on the way to "1234" is right already); before
    // the first check, typing shows none.
    void anErrorGoesOnceTheTextIsRight()
    {
        AppTextField field;
        field.setRule([](const QString& text) {
            if (text.isEmpty())
                return QStringLiteral("Enter an amount");
            return text.size() > 3 ? QStringLiteral("At most three digits") : QString();
        });
        auto* frame = field.findChild<FieldFrame*>();
        field.show();
        QTest::keyClicks(field.lineEdit(), QStringLiteral("12345"));
        QCOMPARE(field.errorText(), QString());

        field.lineEdit()->clear();
        QVERIFY(!field.check());
        QCOMPARE(field.errorText(), QStringLiteral("Enter an amount"));
        field.setText(QStringLiteral("1234"));
        QCOMPARE(field.errorText(), QStringLiteral("At most three digits"));
        QVERIFY(frame->hasError());
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QCOMPARE(field.errorText(), QString());
        QVERIFY(!frame->hasError());
        QCOMPARE(field.lineEdit()->accessibleDescription(), QString());
        // Once right, a wrong text again waits for the next check.
        QTest::keyClicks(field.lineEdit(), QStringLiteral("99"));
        QCOMPARE(field.errorText(), QString());
        QVERIFY(!field.check());
        QCOMPARE(field.lineEdit()->accessibleDescription(), QStringLiteral("At most three digits"));
    }

    // A rule that reads another field is asked again when that field changes.
    void aRuleOfTwoFieldsIsAskedAgain()
    {
        QWidget form;
        auto* password = new AppTextField(&form);
        auto* confirmation = new AppTextField(&form);
        confirmation->setRule([password](const QString& text) {
            return text != password->text() ? QStringLiteral("Passwords do not match") : QString();
        });
        QObject::connect(password, &AppTextField::textChanged, confirmation, &AppTextField::recheck);
        password->setText(QStringLiteral("secret1"));
        confirmation->setText(QStringLiteral("secret"));
        QVERIFY(!AppTextField::checkAll({password, confirmation}));
        QCOMPARE(confirmation->errorText(), QStringLiteral("Passwords do not match"));
        password->setText(QStringLiteral("secret"));
        QCOMPARE(confirmation->errorText(), QString());
        QVERIFY(AppTextField::checkAll({password, confirmation}));
    }

    void aFieldWithoutARuleIsRight()
    {
        AppTextField field;
        field.setErrorText(QStringLiteral("Refused"));
        QVERIFY(field.check());
        QCOMPARE(field.errorText(), QString());
    }
};

QTEST_MAIN(TestAppTextField)
#include "test_app_text_field.moc"

#pragma once

#include "core/widgets/app_text_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "platform/ui/route.h"
#include "platform/ui/snack_bar_host.h"

#include "support/dialog_test_kit.h"

#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>

// What the utility page and dialog tests share.

// The first day of the month `monthsBack` months before this one.
inline QDate monthStart(int monthsBack)
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
}

// Replaces the field's text by typing.
inline void type(AppTextField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

// A submit callback that records the values it was given and answers as its ScriptedAnswer says.
template <class Values, class Result>
class ScriptedSubmit {
public:
    std::function<QCoro::Task<Result>(Values)> callback()
    {
        return [this](Values values) {
            m_calls.append(std::move(values));
            return answer.next();
        };
    }

    const QList<Values>& calls() const { return m_calls; }
    const Values& lastCall() const { return m_calls.last(); }

    dialogkit::ScriptedAnswer<Result> answer;

private:
    QList<Values> m_calls;
};

// The dialog window, with the snack bar's notice at hand; closing it closes whatever a test left
// open, so the coroutines waiting on those routes finish.
struct UtilityTestWindow : dialogkit::DialogWindow {
    ~UtilityTestWindow()
    {
        layers.navigator()->popUntilFirst();
        QCoreApplication::processEvents();
    }

    Route* topRoute() const { return layers.navigator()->topRoute(); }
    // The notice shown in the snack bar; empty when none is.
    QString notice() const
    {
        return layers.snackBars()->isShowingMessage() ? layers.snackBars()->currentText() : QString();
    }
    QPushButton* noticeAction() const
    {
        return layers.snackBars()->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    }
};

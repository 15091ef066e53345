// One program per profile: a second start on the profile does not run, and asks the running one to
// come forward; a start on another profile runs; the profile is free again once its program ends,
// also when it ended without letting go of its lock.

#include "app/single_instance.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartOnTheProfileHandsOverToTheRunningOne()
    {
        QTemporaryDir profile;
        SingleInstance running(profile.path());
        QVERIFY(running.claim());
        QSignalSpy asked(&running, &SingleInstance::activationRequested);

        SingleInstance second(profile.path());
        QVERIFY2(!second.claim(), "a second start on the same profile does not run");
        QVERIFY2(asked.wait(), "the running program is asked to come forward");
        QCOMPARE(asked.size(), 1);
        QVERIFY2(running.claim(), "the running program keeps the profile");
    }

    void startsOnOtherProfilesRun()
    {
        QTemporaryDir first;
        QTemporaryDir other;
        SingleInstance one(first.path());
        SingleInstance two(other.path());
        QVERIFY(one.claim());
        QVERIFY(two.claim());
        QVERIFY(SingleInstance::serverName(first.path()) != SingleInstance::serverName(other.path()));
    }

    void theProfileIsFreeOnceItsProgramHasEnded()
    {
        QTemporaryDir profile;
        {
            SingleInstance ended(profile.path());
            QVERIFY(ended.claim());
        }
        SingleInstance next(profile.path());
        QVERIFY(next.claim());
    }

    void aLockLeftByAProcessThatIsGoneIsTakenOver()
    {
        QTemporaryDir profile;
        // The lock file as a program that crashed leaves it: the process it names no longer runs.
        QFile left(profile.filePath(QStringLiteral("ulmora.lock")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("2147483646\nulmora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        left.close();

        SingleInstance next(profile.path());
        QVERIFY2(next.claim(), "a lock of a process that is gone does not keep the profile");
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"

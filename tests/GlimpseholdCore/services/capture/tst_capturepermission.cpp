/*
 * Checks when the system is asked for screen access and how a platform failure becomes an error
 * for the user. ScreenCapturePermissionPrompt takes the settings and two callbacks, one that tells
 * whether access is granted and one that requests it, so the tests can count requests. A key in
 * the settings records that a request was made, and a later call then skips it. The last tests go
 * through the services, which use the same settings, and through translate().
 */
#include "platform/x11/X11ScreenCaptureService.h"
#include "services/capture/ScreenCapturePermissionPrompt.h"
#include "services/capture/ScreenCaptureService.h"

#include "RawDefaults.h"
#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

const QString key = u"didRequestScreenCapturePermission"_qs;

// A system that never lets the screen be read.
class RefusingService final : public ScreenCaptureService {
public:
    bool hasPermission() const override { return false; }
    QCoro::Task<QImage> capture(CaptureTarget) override { co_return QImage(); }
};

} // namespace

class tst_CapturePermission : public QObject {
    Q_OBJECT
private slots:
    void grantedAccessLeavesTheKeyAlone();
    void theSystemIsAskedOnlyOnce();
    void aStoredValueOtherThanTrueIsNotARequest();
    void theServiceAsksNothingOnX11();
    void aRefusingServiceIsAskedOnce();
    void platformFailures_data();
    void platformFailures();
};

void tst_CapturePermission::grantedAccessLeavesTheKeyAlone()
{
    test::RawDefaults defaults;
    int requests = 0;
    // The comma operator counts the call and then returns true, so a request made by mistake would
    // show in the counter.
    ScreenCapturePermissionPrompt prompt(defaults, [] { return true; }, [&] { return ++requests, true; });
    QVERIFY(prompt.requestPermission());
    QCOMPARE(requests, 0);
    QVERIFY(!defaults.values.contains(key));
}

void tst_CapturePermission::theSystemIsAskedOnlyOnce()
{
    test::RawDefaults defaults;
    int requests = 0;
    bool keyWasSetBeforeAsking = false;
    ScreenCapturePermissionPrompt prompt(defaults, [] { return false; }, [&] {
        // Read while the request is running, which proves that the key is stored before the system
        // is asked, not after it answers.
        keyWasSetBeforeAsking = defaults.values.value(key) == QVariant(true);
        ++requests;
        return false;
    });
    QVERIFY(!prompt.requestPermission());
    QVERIFY(keyWasSetBeforeAsking);
    // The key is now set, so this call returns false without asking, and the count stays at 1.
    QVERIFY(!prompt.requestPermission());
    QCOMPARE(requests, 1);

    // a grant reported by the request itself counts
    test::RawDefaults fresh;
    // The check says no but the request says yes: the answer of the request is what the prompt
    // returns, and the key is stored all the same.
    ScreenCapturePermissionPrompt granting(fresh, [] { return false; }, [] { return true; });
    QVERIFY(granting.requestPermission());
    QCOMPARE(fresh.values.value(key), QVariant(true));
}

void tst_CapturePermission::aStoredValueOtherThanTrueIsNotARequest()
{
    // QVariant::toBool() gives true for both "yes" and 1, so the prompt has to look at the stored
    // type as well; just a real boolean true counts as asked.
    for (const QVariant &stored : {QVariant(false), QVariant(u"yes"_qs), QVariant(1)}) {
        test::RawDefaults defaults;
        defaults.values.insert(key, stored);
        int requests = 0;
        ScreenCapturePermissionPrompt prompt(defaults, [] { return false; }, [&] { return ++requests, false; });
        prompt.requestPermission();
        QCOMPARE(requests, 1);
    }
}

void tst_CapturePermission::theServiceAsksNothingOnX11()
{
    test::RawDefaults defaults;
    X11ScreenCaptureService service;
    QVERIFY(service.hasPermission());
    QVERIFY(service.requestPermission(defaults));
    // With access already there, not even the key is written.
    QVERIFY(defaults.values.isEmpty());
}

void tst_CapturePermission::aRefusingServiceIsAskedOnce()
{
    test::RawDefaults defaults;
    RefusingService service;
    QVERIFY(!service.requestPermission(defaults));
    QCOMPARE(defaults.values.value(key), QVariant(true));
    // Still refused the second time, now with the key in place.
    QVERIFY(!service.requestPermission(defaults));
}

void tst_CapturePermission::platformFailures_data()
{
    QTest::addColumn<bool>("declined");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<GlimpseholdError>("error");
    // A declined capture is reported as denied even when the permission check says yes.
    QTest::newRow("declined although granted") << true << true << GlimpseholdError::screenRecordingDenied();
    // The one row that keeps the platform's own text: access is there, so the fault must be
    // something else.
    QTest::newRow("fault with permission") << false << true << GlimpseholdError::captureFailed(u"X error 8."_qs);
    // Without permission a plain fault is put down to the missing access, and its text is dropped.
    QTest::newRow("fault without permission") << false << false << GlimpseholdError::screenRecordingDenied();
}

void tst_CapturePermission::platformFailures()
{
    QFETCH(bool, declined);
    QFETCH(bool, permission);
    QFETCH(GlimpseholdError, error);
    QCOMPARE(ScreenCaptureService::translate(PlatformCaptureError(declined, u"X error 8."_qs), permission), error);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_CapturePermission)
#include "tst_capturepermission.moc"

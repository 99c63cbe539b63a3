#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowList.h"

#include "TestMain.h"

#include <QCoreApplication>
#include <QTest>

#include <xcb/res.h>

using namespace glimpsehold;

// The X tests grab keys, move the pointer, act as a window manager or a tray
// and read what shows: they need an X server no one else uses. On a
// developer's desktop they would find its tray and windows (and disturb them).
class tst_PrivateDisplay : public QObject {
    Q_OBJECT
private slots:
    void theXServerIsTheTestsOwn();
};

void tst_PrivateDisplay::theXServerIsTheTestsOwn()
{
    X11Connection x;
    QVERIFY2(x.isOpen(), "no X server");
    X11Reply<xcb_get_selection_owner_reply_t> tray(xcb_get_selection_owner_reply(
        x.get(), xcb_get_selection_owner(x.get(), x.atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    QVERIFY2(tray && tray->owner == XCB_WINDOW_NONE, "a tray runs on this display");
    QVERIFY2(!X11WindowList(x).hasWindowManager(), "a window manager runs on this display");
    X11Reply<xcb_res_query_clients_reply_t> clients(
        xcb_res_query_clients_reply(x.get(), xcb_res_query_clients(x.get()), nullptr));
    QVERIFY(clients);
    int others = 0; // besides this test and the server's own (resource base 0)
    for (auto client = xcb_res_query_clients_clients_iterator(clients.get()); client.rem > 0;
         xcb_res_client_next(&client))
        others += client.data->resource_base != 0 && client.data->resource_base != xcb_get_setup(x.get())->resource_id_base;
    QCOMPARE(others, 0);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_PrivateDisplay)
#include "tst_privatedisplay_x11.moc"

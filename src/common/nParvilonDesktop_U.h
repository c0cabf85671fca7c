#pragma once

// Desktop helpers: the default browser, the running launcher's window, window placement, the
// message box and the launcher's icon.

#include <QList>
#include <QString>
#include <QStringList>

class QIcon;
class QWidget;

namespace TnParvilonUtils {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// The dialog lays its buttons out in this order; labels are given by that position.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = QList<TMsgDlgBtn>;
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};
void AbrirUrlNoBrowser(const QString& AUrl);
bool AchouProcessoJaExistente(const wchar_t* ANomeWindow);
// Where windows of other programs cannot be found by their title (a native Wayland client), the
// shown window of that title answers a later launch's AchouProcessoJaExistente from here on.
void AnunciarJanela(QWidget* Form, const wchar_t* ANomeWindow);
void MoveFormToTopOfRightmostMonitor(QWidget* Form);
// Window sizes here are outer sizes, frame included, as are the minimum sizes of the window
// layouts; Qt's are those of the client area. This sets the outer size and turns the
// layout's minimum into the client minimum of this frame.
void SetarTamanhoExterno(QWidget* Form, int Width, int Height);
int MyMessageDlg(const QString& Msg, TMsgDlgType DlgTypt, const TMsgDlgButtons& button, const QStringList& Caption,
                 const QString& dlgcaption);
// The launcher's own icon, for its windows.
QIcon IconeLauncher();

} // namespace TnParvilonUtils

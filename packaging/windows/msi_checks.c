/* The checks of the Windows Installer package (nimbra.wxs) that Windows Installer has no table
 * for, as a custom action DLL carried inside the package (it is not installed). Each fails the
 * install (1603) before anything has changed, with a message that the log and, interactively,
 * a message box show.
 *
 * CheckFolder: whether INSTALLDIR can hold Nimbra, as the NSIS installer checks /D=: the full
 * path of a folder (C:\... or \\server\share\...) on a drive that exists, below no file, where
 * this account may write. Without it a folder that cannot be made fails late, and Wine's
 * msiexec even waits for ever on it.
 *
 * CheckNoExeInstall: whether the NSIS installer's copy is on the PC, for all users or for the
 * user running the package (its "Programs and Features" entry): the package refuses, so that
 * there is one copy and one entry. A launch condition on a registry search would say the same
 * on Windows, but Wine's msiexec passes it whatever the search found.
 *
 * CheckNotRunning: whether Nimbra runs from the folder that is about to be written or removed,
 * in any session of the PC. Windows refuses to open a running program's file for writing (a
 * sharing violation), which is what the NSIS installer checks too. Left to itself, Windows
 * Installer would replace the file at the next restart and end with 3010. */
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

/* Shows (and logs) a message whose [1] is text, and fails the action. */
static UINT refuse(MSIHANDLE install, const wchar_t* message, const wchar_t* text)
{
    MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, message);
    MsiRecordSetStringW(record, 1, text);
    MsiProcessMessage(install, (INSTALLMESSAGE)(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), record);
    MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
}

static BOOL removing(MSIHANDLE install)
{
    wchar_t value[16];
    DWORD size = 16;
    return MsiGetPropertyW(install, L"REMOVE", value, &size) == ERROR_SUCCESS && lstrcmpiW(value, L"ALL") == 0;
}

static const wchar_t exe_message[] =
    L"Nimbra è già installato su questo computer con il programma di installazione .exe, in «[1]».\r\n\r\n"
    L"Per avere una sola copia, rimuovilo prima (da «Programmi e funzionalità», oppure con "
    L"uninstall.exe /S in quella cartella) e poi installa questo pacchetto.";

__declspec(dllexport) UINT __stdcall CheckNoExeInstall(MSIHANDLE install)
{
    if (removing(install))
        return ERROR_SUCCESS;
    const HKEY hives[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
    for (int i = 0; i < 2; ++i) {
        wchar_t folder[MAX_PATH] = L"";
        DWORD size = sizeof folder - sizeof folder[0];
        LSTATUS found = RegGetValueW(hives[i], L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nimbra",
                                     L"InstallLocation", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, NULL, folder, &size);
        if (found == ERROR_SUCCESS)
            return refuse(install, exe_message, folder);
    }
    return ERROR_SUCCESS;
}

__declspec(dllexport) UINT __stdcall CheckFolder(MSIHANDLE install)
{
    if (removing(install))
        return ERROR_SUCCESS;
    wchar_t folder[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (MsiGetPropertyW(install, L"INSTALLDIR", folder, &size) != ERROR_SUCCESS || size == 0)
        return refuse(install, L"La cartella in cui installare Nimbra (INSTALLDIR) è troppo lunga o vuota: «[1]».", folder);
    /* the root: "X:\" or "\\server\share\" */
    size_t root = 0;
    if (((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) && folder[1] == L':'
        && folder[2] == L'\\') {
        root = 3;
    } else if (folder[0] == L'\\' && folder[1] == L'\\') {
        int slashes = 0;
        for (root = 2; folder[root] && slashes < 2; ++root)
            if (folder[root] == L'\\')
                ++slashes;
        if (slashes < 2)
            root = 0;
    }
    if (root == 0)
        return refuse(install, L"«[1]» non è il percorso completo di una cartella: scrivi INSTALLDIR per intero, "
                               L"per esempio INSTALLDIR=\"C:\\Programmi scuola\\Nimbra\".", folder);
    for (size_t i = root; folder[i]; ++i)
        if (wcschr(L"/:*?\"<>|", folder[i]))
            return refuse(install, L"«[1]» non è un nome di cartella valido.", folder);
    wchar_t part[MAX_PATH];
    lstrcpynW(part, folder, (int)root + 1);
    if (GetFileAttributesW(part) == INVALID_FILE_ATTRIBUTES)
        return refuse(install, L"L'unità di «[1]» non esiste su questo computer.", folder);
    /* the deepest part of the path that exists must be a folder where this account may write */
    /* without the trailing backslash, which a file's name must not have */
    lstrcpyW(part, folder);
    size_t end = lstrlenW(part);
    while (end > root && part[end - 1] == L'\\')
        part[--end] = 0;
    DWORD attributes;
    while ((attributes = GetFileAttributesW(part)) == INVALID_FILE_ATTRIBUTES) {
        while (end > root && part[end - 1] != L'\\')
            --end;
        while (end > root && part[end - 1] == L'\\')
            --end;
        part[end] = 0;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return refuse(install, L"«[1]» è un file, non una cartella: lì non si può installare Nimbra.", part);
    wchar_t probe[MAX_PATH + 40];
    end = lstrlenW(part);
    wsprintfW(probe, end && part[end - 1] == L'\\' ? L"%snimbra-prova-scrittura.tmp" : L"%s\\nimbra-prova-scrittura.tmp", part);
    HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return refuse(install, L"Non si può scrivere in «[1]»: scegli un'altra cartella.", part);
    CloseHandle(file);
    return ERROR_SUCCESS;
}

static const wchar_t running_message[] =
    L"Nimbra è aperto (in questa o in un'altra sessione del computer), da «[1]».\r\n\r\n"
    L"Chiudi Nimbra e riprova: non è stato cambiato nulla.";

__declspec(dllexport) UINT __stdcall CheckNotRunning(MSIHANDLE install)
{
    wchar_t folder[MAX_PATH];
    DWORD size = MAX_PATH;
    if (MsiGetPropertyW(install, L"INSTALLDIR", folder, &size) != ERROR_SUCCESS || size == 0)
        return ERROR_SUCCESS;
    wchar_t exe[MAX_PATH + 16];
    wsprintfW(exe, L"%snimbra.exe", folder);
    HANDLE file = CreateFileW(exe, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return ERROR_SUCCESS;
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION)
        return ERROR_SUCCESS; /* not there, or not ours to judge: the install goes on */
    return refuse(install, running_message, exe);
}

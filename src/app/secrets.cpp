#include "app/secrets.h"

#include "core/echo_off.h"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/prctl.h>
#include <sys/resource.h>
extern char** environ;
#endif

namespace app::secrets {

void keepOutOfCoreDumps() {
#ifdef _WIN32
    // No crash dialog and no Windows Error Reporting dump of this program, which
    // would carry the memory an access code was typed into.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Looked up at run time: MinGW's header of the error reporting interface is
    // incomplete, and a system without it simply has no reports to keep out.
    using Exclude = HRESULT(WINAPI*)(PCWSTR, BOOL);
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (HMODULE wer = LoadLibraryW(L"wer.dll"); wer && length > 0 && length < MAX_PATH)
        if (const auto exclude = reinterpret_cast<Exclude>(reinterpret_cast<void*>(GetProcAddress(wer, "WerAddExcludedApplication"))))
            exclude(program, FALSE);
#else
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

Line::Line() : buffer_(static_cast<char*>(std::calloc(kCapacity, 1))) {
    if (!buffer_)
        throw std::bad_alloc();
    // Locking may be refused (a low RLIMIT_MEMLOCK); the buffer is then still wiped.
    sodium_mlock(buffer_, kCapacity);
}

Line::~Line() {
    sodium_munlock(buffer_, kCapacity);   // wipes the buffer, locked or not
    sodium_memzero(buffer_, kCapacity);
    std::free(buffer_);
}

bool Line::read(const QString& prompt) {
    size_ = 0;
    const bool terminal = isatty(STDIN_FILENO);
    if (terminal) {
        std::fputs(prompt.toUtf8().constData(), stderr);   // UTF-8, as every message the commands print
        std::fflush(stderr);
    }
    bool complete;
    {
        const EchoOff quiet;
        complete = static_cast<bool>(std::cin.getline(buffer_, static_cast<std::streamsize>(kCapacity)));
        if (!complete && std::cin.gcount() == static_cast<std::streamsize>(kCapacity - 1)) {
            // Longer than the buffer: drop the rest of the line, keep nothing of it.
            std::cin.clear();
            std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            sodium_memzero(buffer_, kCapacity);
            if (terminal)
                std::fputc('\n', stderr);
            return false;
        }
    }
    if (terminal)
        std::fputc('\n', stderr);
    // The last line of piped input may end without a line feed: it still counts.
    if (!complete && std::cin.gcount() == 0)
        return false;
    size_ = std::strlen(buffer_);
    return true;
}

bool Line::takeFromEnvironment(const char* name) {
    size_ = 0;
    bool found = false;
    const std::size_t nameLength = std::strlen(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, name, nameLength) != 0 || (*entry)[nameLength] != '=')
            continue;
        char* value = *entry + nameLength + 1;
        const std::size_t length = std::strlen(value);
        if (!found && length < kCapacity) {
            std::memcpy(buffer_, value, length);
            buffer_[length] = '\0';
            size_ = length;
            found = true;
        }
        sodium_memzero(value, length);
    }
#ifdef _WIN32
    // The C library's copy is wiped above; the system's own block of the process
    // loses the variable too.
    _putenv_s(name, "");
    SetEnvironmentVariableA(name, nullptr);
#else
    unsetenv(name);
#endif
    return found;
}

QString Line::text() const { return QString::fromUtf8(buffer_, static_cast<qsizetype>(size_)); }

void wipe(QString& text) {
    if (!text.isEmpty())
        sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

}  // namespace app::secrets

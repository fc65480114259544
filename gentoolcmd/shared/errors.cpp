/*
 * Gives each error kind a default message and a number, and builds the exception that carries the
 * kind. The two switches run in parallel, so a new kind needs a case in both. The numbers let code
 * such as the drive probe report a failure as a plain integer instead of throwing.
 */
#include <string>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd {
namespace {

const char* DefaultMessage(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::InvalidArgument:
            return "Invalid procedure call or argument";
        case ErrorKind::Overflow:
            return "Overflow";
        case ErrorKind::TypeMismatch:
            return "Type mismatch";
        case ErrorKind::MissingProperty:
            return "Object doesn't support this property or method";
        case ErrorKind::BadFileName:
            return "Bad file name or number";
        case ErrorKind::FileNotFound:
            return "File not found";
        case ErrorKind::PermissionDenied:
            return "Permission denied";
        case ErrorKind::DiskNotReady:
            return "Disk not ready";
        case ErrorKind::PathFileAccess:
            return "Path/File access error";
        case ErrorKind::PathNotFound:
            return "Path not found";
    }
    return "Error";
}

}  // namespace

int32_t ErrorNumber(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::InvalidArgument:
            return 5;
        case ErrorKind::Overflow:
            return 6;
        case ErrorKind::TypeMismatch:
            return 13;
        case ErrorKind::MissingProperty:
            return 438;
        case ErrorKind::BadFileName:
            return 52;
        case ErrorKind::FileNotFound:
            return 53;
        case ErrorKind::PermissionDenied:
            return 70;
        case ErrorKind::DiskNotReady:
            return 71;
        case ErrorKind::PathFileAccess:
            return 75;
        case ErrorKind::PathNotFound:
            return 76;
    }
    // CreateProbe uses 0 for success, so a kind without a case above would be taken for a drive
    // that can be written.
    return 0;
}

// An empty text selects the default message; Fail relies on this when it is given a null pointer.
Error::Error(ErrorKind kind, const std::string& what)
    : std::runtime_error(what.empty() ? DefaultMessage(kind) : what), kind_(kind) {}

Error::Error(ErrorKind kind) : Error(kind, DefaultMessage(kind)) {}

}  // namespace gentoolcmd

#pragma once
// Bridge to the native host. For now only the audit flag; the host calls arrive with the bridge.
class SDKManager {
public:
    static bool InAudit() { return _inAudit; }
    static void SetInAuditFlag(bool v) { _inAudit = v; }

private:
    static inline bool _inAudit = false;
};

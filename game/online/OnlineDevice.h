#pragma once
// Connection devices of the online manager. They hold nothing of their own and live
// in the manager's heap.
class OnlineDeviceBase {
public:
    virtual ~OnlineDeviceBase() = default;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
};

// Ad-hoc play has no transport here: it never starts.
class OnlineDeviceAdhoc final : public OnlineDeviceBase {
public:
    bool Start() override { return false; }
    bool Stop() override { return false; }
};

class OnlineDeviceInet final : public OnlineDeviceBase {
public:
    bool Start() override;
    bool Stop() override;
};

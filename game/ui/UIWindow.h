#pragma once
// The base of every UI window a frame registers: updated and drawn by the frame in
// its step, asked whether it is busy, and fed the input while it has the focus.
class CUIWindow {
public:
    virtual ~CUIWindow() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual bool IsBusy() { return false; }
    virtual void UpdateInput() {}

    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

private:
    bool m_hidden = false;
};

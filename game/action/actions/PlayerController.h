#pragma once
// The motion-node controller of the party characters: the full controller, except
// while the current node is a ruler-travel node (approach 9, choose 10, flight 11,
// return 53). Then its own steps carry the character along a curved path to the ruler
// stone, let the player pick a destination in the ruler view, fly there and land, or,
// in miss mode, rise and come back down where the trip began.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/MotionNodeController.h"

class CVeskModuleActionMotNodePlayer : public CVeskModuleActionMotNode {
public:
    // The node ids of the travel categories, in this order.
    enum ERulerNode : std::uint32_t { kApproach, kChoose, kFlight, kLanding, kReturn, kAfterReturn, kRulerNodes };

    CVeskModuleActionMotNodePlayer() { m_path.Reset(); }

    void Init() override;
    std::int32_t Term() override;
    void BindNodeSet() override;
    void Update(std::int32_t frame) override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyPosition(CVeskModulePositionBase* position, bool frozen) override;
    void UpdatePositionFinal(CVeskModulePositionBase* position) override;
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void ApplyEntryFacing(CVeskModulePositionBase* position) override;
    void ApplyEntryOffset(CVeskModulePositionBase* position) override;
    void ApplyEntryRoot(CVeskModulePositionBase* position) override;

    // Stores the id of the last node of each travel category.
    void ScanRulerNodes();
    // The current node answers attribute 43 and no landing from a flight is due.
    bool IsRulerNodeActive() const;
    bool IsRulerViewReady() const;
    void RunRulerNode();
    void FaceRulerTarget(CVeskModulePositionBase* position);
    void FollowRulerPath(CVeskModulePositionBase* position);
    void BuildApproachPath();
    void BuildReturnRise();
    void BuildFlightPath(const Vector4& destination);
    void BuildReturnDescent();

    std::int32_t GetRulerNode(ERulerNode which) const { return m_rulerNodes[which]; }
    const BezierPath& GetPath() const { return m_path; }
    const Vector4& GetSavedPosition() const { return m_savedPosition; }

private:
    void ResetRulerState();
    void StartRulerNode(std::int32_t id);
    void LandFromFlight();
    std::uint32_t View() const;
    bool IsPlayerSide() const;
    // The stage's travel height and stone point; the character's own height and place
    // without the stage's data.
    void RulerData(float* height, Vector4* stone) const;
    void StartPathOver(float hundredths, std::int32_t easing);

    std::int32_t m_rulerNodes[kRulerNodes] = {-1, -1, -1, -1, -1, -1};
    BezierPath m_path;
    Vector4 m_savedPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

/*
 * Collects what the recording actors report and constructs those actors for a factory. Module
 * calls end in one process-wide recorder whose event list is guarded by a lock, and a test then
 * takes the list out. Both factory functions choose unit or object by the same kind check, so the
 * reported size matches the type built in the block.
 */
#include "tests/game/action/RecordingActors.h"

#include <new>

ActorRecorder& ActorRecorder::Get() {
    static ActorRecorder recorder;
    return recorder;
}

void ActorRecorder::Record(std::int32_t id, const char* what, std::int32_t jobIndex) {
    if (!enabled) return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back({id, what, jobIndex});
}

std::vector<ActorEvent> ActorRecorder::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ActorEvent> out;
    out.swap(m_events);
    return out;
}

// Empties the whole list, so events with other names are lost too.
std::vector<ActorEvent> ActorRecorder::Take(const char* what) {
    std::vector<ActorEvent> out;
    for (ActorEvent& event : Take()) {
        if (event.what == what) out.push_back(event);
    }
    return out;
}

void ActorRecorder::Clear() { Take(); }

void RecordingAction::Note(const char* what) {
    ActorRecorder::Get().Record(m_status != nullptr ? m_status->GetId() : -1, what,
                                m_status != nullptr ? m_status->GetJobIndex() : -1);
}

void RecordingAction::Update(std::int32_t) {
    Note("Update");
    // Runs after "Update" is recorded, so events the script causes follow it.
    if (ActorScript script = ActorRecorder::Get().script) script(*this);
}

void RecordingCollision::UpdatePrimitives() {
    ActorRecorder::Get().Record(m_status->GetId(), "UpdatePrimitives", m_status->GetJobIndex());
}

namespace {

bool IsRecordedUnitKind(std::int32_t kind) { return (kind >= 0 && kind <= 23) || (kind >= 36 && kind <= 38); }

CVeskDataBase* ConstructRecording(std::int32_t kind, void* block) {
    // A kind without a composition yields null here and size 0 below.
    if (GetCompositionIndex(kind) < 0) return nullptr;
    if (IsRecordedUnitKind(kind)) return new (block) RecordingUnit;
    return new (block) RecordingObject;
}

std::size_t SizeOfRecording(std::int32_t kind) {
    if (GetCompositionIndex(kind) < 0) return 0;
    return IsRecordedUnitKind(kind) ? sizeof(RecordingUnit) : sizeof(RecordingObject);
}

const SActorFactory kRecordingFactory = {&ConstructRecording, &SizeOfRecording};

} // namespace

const SActorFactory& RecordingActorFactory() { return kRecordingFactory; }

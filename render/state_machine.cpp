/*
 * Runs frame-counted states held in a table keyed by each state's type id. update() calls begin on
 * a state's first frame and counts frames. A state with a finite duration finishes once the count
 * passes that duration. The manager then resets the state and switches to its next id when that id
 * is in the table.
 */
#include "render/state_machine.h"

#include <cstdio>

void stateObject::begin() {
    frameCount = 0;
    finished = false;
}

void stateObject::update() {
    frameCount += 1;
    // The state finishes once frameCount exceeds duration. For example, duration 3 finishes on the
    // fourth update, and -301 never finishes.
    if (duration < frameCount && duration != -301) finished = true;
}

localGameDefaultState::localGameDefaultState() {
    duration = -301;
    nextStateId = -1;
}

stateMachineManager::stateMachineManager() {
    // Eight buckets are reserved up front for the few states a machine holds.
    stateTable.rehash(8);
    stateTable.max_load_factor(1.0f);
}

stateMachineManager::~stateMachineManager() = default;

void stateMachineManager::addState(stateObject* state) {
    if (!state) return;
    const int id = state->getTypeId();
    if (stateTable.count(id) != 0) {
        std::printf("ERROR: State Machine Table Type Already In Table: %d !\n", id);
        delete state;
    } else {
        stateTable.emplace(id, std::unique_ptr<stateObject>(state));
    }
    // The machine switches to the id even when the id was a duplicate and the new state was
    // deleted.
    stateId = id;
}

stateObject* stateMachineManager::currentState() const {
    const auto found = stateTable.find(stateId);
    return found == stateTable.end() ? nullptr : found->second.get();
}

void stateMachineManager::update() {
    stateObject* state = currentState();
    if (!state) return;
    // frameCount 0 marks a fresh run, so begin runs whenever the state is entered or re-entered.
    if (state->frameCount == 0) state->begin();
    state->update();
    if (!state->finished) return;
    const int next = state->getNextStateId();
    // The counters are reset before the lookup. An invalid next id therefore restarts the same
    // state instead of finishing it again every frame.
    state->frameCount = 0;
    state->finished = false;
    if (stateTable.count(next) == 0) {
        std::printf("Invalid state to switch to: %d !\n", next);
        return;
    }
    stateId = next;
    onStateChanged();
}

/*
 * Runs a game scene one frame at a time. Process objects live in named groups and in an id table;
 * they are updated group by group, and each group update is followed by a sweep of every group for
 * objects asking to be removed. update then steps seekers, counters, faders and players before the
 * state machine runs. Taps, tilt and physics contacts go to the current state when it is a
 * basicGameState, and taps first reach the tap-enabled groups and an optional tapHandler. The
 * destructor deletes every process object not marked notOwned.
 */
#include "render/basic_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "normalmap/shared_random.h"
#include "render/player_manager.h"
#include "render/render_manager.h"
#include "render/texture_object.h"

namespace {

// Seekers advance by a fixed 1/30 s each update, whatever the real frame time is.
constexpr float kSeekerStep = 1.0f / 30.0f;

// Treats x and y as centres, and touching edges count as overlap. Example: a at x 0 and b at x 2,
// both 2 wide, gives 2 <= 2, so they overlap on x.
bool rectanglesOverlap(const gameSceneObject& a, const gameSceneObject& b) {
    return std::abs(a.x - b.x) <= (a.width + b.width) * 0.5f &&
           std::abs(a.y - b.y) <= (a.height + b.height) * 0.5f;
}

}  // namespace

// The contact kind is ignored, and nothing happens when no game is attached.
void basicGameCollideCallback::collide(physicsBody* a, physicsBody* b, int) {
    if (game) game->receiveContact(a, b);
}

basicGame::basicGame(renderManager* renderer, bodyManager* bodies,
                     std::vector<textureObject*>* textures, collisionPackageManager* packages)
    : renderer(renderer), bodies(bodies), collisionPackages(packages), textureList(textures) {
    // The callback is bound to this game. The renderer's depth test is turned off only when a
    // renderer is given, and the shared random state is seeded with the current time in seconds.
    players = std::make_unique<playerManager>();
    collideCallback = std::make_unique<basicGameCollideCallback>(this);
    forces = std::make_unique<forceManager>();
    if (renderer) renderer->depthTest = false;
    sharedRandomState = static_cast<std::uint32_t>(std::time(nullptr));
}

basicGame::~basicGame() {
    // Objects marked notOwned are left for their owner to free.
    for (auto& group : processGroups)
        for (basicGameProcessInterface* object : group.second)
            if (!object->notOwned) delete object;
}

localGame::~localGame() = default;

void localGame::update() {
    // Because updateGroup sweeps afterwards, removals requested by ui objects are finished before
    // the seekers, counters and players run.
    updateGroup("ui");
    basicGame::update();
}

void basicGame::addGameProcessObject(const std::string& group, basicGameProcessInterface* object) {
    // The duplicate check uses _Exit after flushing stdout, so no destructors or exit handlers
    // run.
    if (processTable.count(object->processId) != 0) {
        std::printf(
            "FATAL ERROR! basicGame::addGameProcessObject() - Adding object that already exists "
            "for id: %d\n",
            object->processId);
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    // A group seen for the first time gets an empty list, and taps stay off for it until
    // groupTapEnabled is set.
    if (processGroups.count(group) == 0) {
        processGroups[group];
        groupTapEnabled[group] = false;
    }
    processGroups[group].push_back(object);
    processTable[object->processId] = object;
    object->ownerGame = this;
}

directibleGameProcessInterface* basicGame::findDirectibleObject(const std::string& group,
                                                                const std::string& name) {
    // operator[] creates an empty group when the name is unknown, without a groupTapEnabled entry.
    // The first object in insertion order whose name matches is returned, or null.
    for (basicGameProcessInterface* object : processGroups[group]) {
        auto* directible = dynamic_cast<directibleGameProcessInterface*>(object);
        if (directible && directible->processName == name) return directible;
    }
    return nullptr;
}

textureObject* basicGame::getNumberedTexture(int resourceId) {
    // The cache key is the decimal id, so 42 is stored as "42". A miss creates the texture with
    // fixed arguments and caches it. It is appended to textureList only when a list was given.
    const std::string key = std::to_string(resourceId);
    const auto found = numberedTextures.find(key);
    if (found != numberedTextures.end()) return found->second;
    textureObject* texture = createTextureFromResource(resourceId, 0.0f, 1.0f, 1.0f, 0.0f);
    numberedTextures[key] = texture;
    if (textureList) textureList->push_back(texture);
    return texture;
}

void basicGame::updateGroup(const std::string& group) {
    const auto found = processGroups.find(group);
    // An unknown group does nothing and skips the sweep. A known group sweeps all groups, not only
    // this one.
    if (found == processGroups.end()) return;
    for (basicGameProcessInterface* object : found->second) object->update();
    sweepProcessObjects();
}

void basicGame::sweepProcessObjects() {
    for (auto& group : processGroups) {
        auto& objects = group.second;
        for (auto it = objects.begin(); it != objects.end();) {
            basicGameProcessInterface* object = *it;
            // Objects not asking for removal are kept. Others leave the id table and their list,
            // and are deleted unless notOwned; list::erase returns the next element, so the loop
            // carries on safely.
            if (!object->removeRequested) {
                ++it;
                continue;
            }
            processTable.erase(object->processId);
            if (!object->notOwned) delete object;
            it = objects.erase(it);
        }
    }
}

void basicGame::counterStep(gameCounter& counter) {
    if (counter.textObject) {
        gameSceneObject& text = *counter.textObject;
        // The width is the last entry of advances, as left by whatever filled them since the
        // previous step. This step resets them to zeros sized to the new text. With no anchor, the
        // text is placed from the origin.
        const float w = text.advances.empty() ? 0.0f : text.advances.back();
        const float anchorX = counter.anchor ? counter.anchor->x : 0.0f;
        const float anchorY = counter.anchor ? counter.anchor->y : 0.0f;
        text.x = anchorX + counter.offsetX - w / 2;
        text.y = anchorY + counter.offsetY;
        text.text = counter.formattedText();
        text.advances.assign(text.text.size(), 0.0f);
    }
    for (auto it = counter.collectables.begin(); it != counter.collectables.end();) {
        gameSeeker* seeker = *it;
        // A seeker is collected only when the counter has an anchor, the seeker has an object, and
        // the two overlap. The others stay in collectables.
        if (!counter.anchor || !seeker->object ||
            !rectanglesOverlap(*seeker->object, *counter.anchor)) {
            ++it;
            continue;
        }
        if (counter.accumulate) counter.value += seeker->amount;
        counter.fade = 1.0f;
        // The amount is read before this erase destroys the seeker through its unique_ptr; the
        // next line then drops the raw pointer from collectables.
        seekers.erase(std::remove_if(seekers.begin(), seekers.end(),
                                     [seeker](const auto& owned) { return owned.get() == seeker; }),
                      seekers.end());
        it = counter.collectables.erase(it);
    }
    // fade drops by 0.05 each step, so a collection's 1.0 reaches 0 after 20 steps.
    counter.fade = std::max(counter.fade - 0.05f, 0.0f);
    if (counter.fadeObject) counter.fadeObject->alpha = std::clamp(counter.fade, 0.0f, 1.0f);
}

void basicGame::update() {
    // Seekers move before the counters test overlap, so a seeker reaching its anchor is collected
    // in the same update.
    for (auto& seeker : seekers) seeker->step(kSeekerStep);
    for (auto& counter : counters) counterStep(*counter);
    for (auto& fader : faders) fader->step();
    auto& list = players->playerList;
    for (auto it = list.begin(); it != list.end();) {
        // Players whose body is marked for removal are destroyed here, before the other players
        // update. The bodies themselves go only in bodyManager::cleanupBodies.
        if ((*it)->body && (*it)->body->removeMark) {
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& player : list) player->update();
    stateMachineManager::update();
}

basicGameState* basicGame::currentGameState() const {
    // This is null both when there is no state and when the state is not a basicGameState.
    return dynamic_cast<basicGameState*>(currentState());
}

void basicGame::tap(float x, float y, int kind) {
    for (auto& group : processGroups) {
        // operator[] adds a false entry for a group created without one, so such a group ignores
        // taps. Objects already asking for removal are skipped.
        bool& enabled = groupTapEnabled[group.first];
        if (!enabled) continue;
        for (basicGameProcessInterface* object : group.second)
            if (!object->removeRequested) object->tap(x, y, kind);
    }
    // A set tapHandler takes the tap, so the state is not asked and lastTap is not updated.
    if (tapHandler) {
        tapHandler(x, y, kind);
        return;
    }
    basicGameState* state = currentGameState();
    if (!state) {
        std::printf("basicGame::tap() - ERROR! game_state is NULL!\n");
        return;
    }
    // lastTap keeps screen coordinates, and it is stored even when the state has taps turned off.
    lastTap = {x, y};
    if (!state->tapEnabled || !renderer) return;
    const renderRect& vp = renderer->viewport;
    const renderRect& view = renderer->viewRect;
    // Maps viewport pixels linearly onto the view rectangle. Example: viewport x 0..800 and view x
    // 0..400 turn a tap at 200 into 200 / 800 * 400 + 0 = 100.
    const float worldX = (x - vp.minX) / (vp.maxX - vp.minX) * (view.maxX - view.minX) + view.minX;
    const float worldY = (y - vp.minY) / (vp.maxY - vp.minY) * (view.maxY - view.minY) + view.minY;
    state->tap(worldX, worldY, kind);
}

void basicGame::tilt(float a, float b, float c) {
    // Like tap and receiveContact, this prints an error and returns when no game state is current.
    basicGameState* state = currentGameState();
    if (!state) {
        std::printf("basicGame::tilt() - ERROR! game_state is NULL!\n");
        return;
    }
    state->tilt(a, b, c);
}

void basicGame::receiveContact(physicsBody* a, physicsBody* b) {
    basicGameState* state = currentGameState();
    if (!state) {
        std::printf("basicGame::receiveContact() - ERROR! game_state is NULL!\n");
        return;
    }
    state->receiveContact(a, b);
}

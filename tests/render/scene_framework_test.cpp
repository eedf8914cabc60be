/*
 * Unit tests for the game framework that run without a GL context. They cover bodyManager's shake
 * and body bookkeeping, stateMachineManager's table and switching, and localGame's process groups,
 * sweep and tap routing. They also cover counters, seekers, ping-pong values and players.
 * countingProcess and countedState record updates, taps and destructions in ints the tests own, so
 * a test can see when the framework deletes an object. GameFixture builds a localGame with no
 * renderer over a fresh bodyManager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "normalmap/shared_random.h"
#include "render/basic_game.h"
#include "render/body_manager.h"
#include "render/game_animators.h"
#include "render/player_manager.h"

namespace {

std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    // Output is flushed after the action, so everything it printed is captured.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A process object that records its updates and can ask to leave.
class countingProcess : public basicGameProcessInterface {
public:
    // deletions may be null, in which case the destructor counts nothing.
    countingProcess(int id, int* deletions, bool leaveOnUpdate = false)
        : deletions(deletions), leaveOnUpdate(leaveOnUpdate) {
        processId = id;
    }
    ~countingProcess() override {
        if (deletions) ++*deletions;
    }
    void update() override {
        ++updates;
        // Setting removeRequested asks the game to drop this process at its next sweep.
        if (leaveOnUpdate) removeRequested = true;
    }
    void tap(float, float, int) override { ++taps; }

    int updates = 0;
    int taps = 0;
    int* deletions;
    bool leaveOnUpdate;
};

class countedState : public basicGameState {
public:
    countedState(int id, int* deletions) : id(id), deletions(deletions) {}
    // Unlike countingProcess, deletions must not be null here.
    ~countedState() override { ++*deletions; }
    int getTypeId() const override { return id; }
    void tap(float x, float y, int) override {
        tapX = x;
        tapY = y;
    }

    int id;
    int* deletions;
    float tapX = 0, tapY = 0;
};

struct GameFixture : testing::Test {
    bodyManager bodies{-512, -512, 512, 512, 0, -980, 5000};
    std::vector<textureObject*> textures;
    localGame game{nullptr, &bodies, &textures, nullptr};
};

}  // namespace

TEST(BodyManager, UpdatesWithoutBodiesOnlyCountTheShakeSteps) {
    bodyManager bodies(-512, -512, 512, 512, 0, -980, 5000);
    bodies.subSteps = 8;
    for (int i = 0; i < 5; ++i) bodies.update();
    // Each update advances shakeStep by one whatever the eight sub-steps. With no amplitude, the
    // offset and the inset stay 0.
    EXPECT_FLOAT_EQ(bodies.shakeStep, 5);
    EXPECT_FLOAT_EQ(bodies.shakeOffset.x, 0);
    EXPECT_FLOAT_EQ(bodies.shakeOffset.y, 0);
    EXPECT_FLOAT_EQ(bodies.shakeInset, 0);
    // A paused manager does not advance the shake step.
    bodies.paused = true;
    bodies.update();
    EXPECT_FLOAT_EQ(bodies.shakeStep, 5);
    // The constructor's -980 becomes the single constant force, and its bounds become bodyBox.
    ASSERT_EQ(bodies.constantForces.forces.size(), 1u);
    EXPECT_FLOAT_EQ(bodies.constantForces.forces[0]->getVector().y, -980);
    EXPECT_FLOAT_EQ(bodies.bodyBox.maxX, 512);
}

TEST(BodyManager, ShakeDecaysByPointNinePerUpdate) {
    bodyManager bodies(-512, -512, 512, 512, 0, -980, 5000);
    bodies.shakeAmplitude = 10;
    bodies.insetAmplitude = 4;
    bodies.update();
    // The offset length follows the amplitude after each update's 0.9 decay: 9, then 8.1. The
    // inset uses the amplitude from before that decay, 4 then 3.6, with a sine argument that grows
    // by 200 per update.
    EXPECT_NEAR(std::hypot(bodies.shakeOffset.x, bodies.shakeOffset.y), 9, 1e-5);
    EXPECT_FLOAT_EQ(bodies.shakeInset, std::sin(200.0f) * 4);
    bodies.update();
    EXPECT_NEAR(std::hypot(bodies.shakeOffset.x, bodies.shakeOffset.y), 8.1, 1e-5);
    EXPECT_FLOAT_EQ(bodies.shakeInset, std::sin(400.0f) * 3.6f);
}

TEST(BodyManager, BodyPositionIsTheMeanOfItsPoints) {
    bodyManager bodies(-512, -512, 512, 512, 0, -980, 5000);
    bodies.positionScale = 2;
    auto* body = new physicsBody;
    body->points = {{0, 0}, {2, 4}};
    bodies.addBody(body);
    // The mean of (0,0) and (2,4) is (1,2). A scaled body multiplies it by positionScale 2, and a
    // body with no points gives 0.
    EXPECT_FLOAT_EQ(getBodyPosition(*body).x, 1);
    EXPECT_FLOAT_EQ(getBodyPosition(*body).y, 2);
    body->scaled = true;
    EXPECT_FLOAT_EQ(getBodyPosition(*body).x, 2);
    EXPECT_FLOAT_EQ(getBodyPosition(*body).y, 4);
    EXPECT_FLOAT_EQ(getBodyPosition(physicsBody()).x, 0);
    body->removeMark = true;
    // cleanupBodies drops the marked body from both the list and the table.
    bodies.cleanupBodies();
    EXPECT_TRUE(bodies.bodyList.empty());
    EXPECT_TRUE(bodies.bodyTable.empty());
}

TEST(StateMachine, DuplicateStateKeepsTheFirstAndDeletesTheNew) {
    int deletions = 0;
    stateMachineManager machine;
    auto* first = new countedState(3, &deletions);
    machine.addState(first);
    // A second state of type 3 is rejected with a message and deleted, leaving the first one
    // current.
    const std::string out = captured([&] { machine.addState(new countedState(3, &deletions)); });
    EXPECT_EQ(out, "ERROR: State Machine Table Type Already In Table: 3 !\n");
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(machine.currentState(), first);
    EXPECT_EQ(machine.stateId, 3);
}

TEST(StateMachine, EndlessStateOnlyCountsFrames) {
    stateMachineManager machine;
    EXPECT_EQ(machine.stateId, -23242);
    // Updating with no states does nothing.
    machine.update();
    machine.addState(new localGameDefaultState);
    // The default state has id 0 and no end: it counts four frames and never finishes.
    for (int i = 0; i < 4; ++i) machine.update();
    EXPECT_EQ(machine.stateId, 0);
    EXPECT_EQ(machine.currentState()->frameCount, 4);
    EXPECT_FALSE(machine.currentState()->finished);
}

TEST(StateMachine, FiniteStateSwitchesToItsNextState) {
    int deletions = 0;
    stateMachineManager machine;
    auto* next = new countedState(2, &deletions);
    machine.addState(next);
    auto* timed = new countedState(1, &deletions);
    timed->duration = 2;
    timed->nextStateId = 2;
    machine.addState(timed);
    machine.update();
    machine.update();
    // Two updates stay on state 1, whose duration is 2. The third update switches to state 2 and
    // resets the left state's frame count and finished flag.
    EXPECT_EQ(machine.stateId, 1);
    machine.update();
    EXPECT_EQ(machine.stateId, 2);
    EXPECT_EQ(timed->frameCount, 0);
    EXPECT_FALSE(timed->finished);
}

TEST(StateMachine, SwitchToAMissingStatePrintsOnceAndStays) {
    int deletions = 0;
    stateMachineManager machine;
    auto* timed = new countedState(1, &deletions);
    timed->duration = 0;
    timed->nextStateId = 77;
    machine.addState(timed);
    // Duration 0 asks for the switch on the first update. Id 77 is not in the table, so the
    // machine prints one line and keeps state 1.
    const std::string out = captured([&] { machine.update(); });
    EXPECT_EQ(out, "Invalid state to switch to: 77 !\n");
    EXPECT_EQ(machine.stateId, 1);
    EXPECT_EQ(machine.stateTable.size(), 1u);
    EXPECT_EQ(machine.currentState(), timed);
}

TEST_F(GameFixture, ConstructionReseedsTheSharedRandomState) {
    sharedRandomState = 1000;
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    localGame other(nullptr, &bodies, &textures, nullptr);
    // The preset 1000 must be replaced by a seed from the clock; the upper bound allows up to two
    // seconds to pass.
    EXPECT_GE(sharedRandomState, before);
    EXPECT_LE(sharedRandomState, before + 2);
}

TEST_F(GameFixture, UiGroupRunsEveryFrameAndLeavesAtTheSweep) {
    int deletions = 0;
    auto* staying = new countingProcess(1001, &deletions);
    auto* leaving = new countingProcess(1002, &deletions, true);
    auto* notOwned = new countingProcess(1003, &deletions, true);
    notOwned->notOwned = true;
    game.addGameProcessObject("ui", staying);
    game.addGameProcessObject("ui", leaving);
    game.addGameProcessObject("ui", notOwned);
    // A group starts with taps disabled, and adding a process sets its ownerGame.
    EXPECT_FALSE(game.groupTapEnabled.at("ui"));
    EXPECT_EQ(staying->ownerGame, &game);
    game.update();
    EXPECT_EQ(staying->updates, 1);
    // One update runs the ui group and then sweeps. The owned process that asked to leave is
    // deleted. The notOwned one leaves the group and the table but is not deleted, so the test
    // deletes it itself.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(game.processGroups["ui"].size(), 1u);
    EXPECT_EQ(game.processTable.count(1002), 0u);
    EXPECT_EQ(game.processTable.count(1003), 0u);
    EXPECT_EQ(notOwned->updates, 1);
    delete notOwned;
    game.update();
    EXPECT_EQ(staying->updates, 2);
}

TEST_F(GameFixture, MissingGroupUpdatesNothingAndDoesNotSweep) {
    int deletions = 0;
    auto* waiting = new countingProcess(2001, &deletions);
    game.addGameProcessObject("effects", waiting);
    waiting->removeRequested = true;
    // Updating a missing group creates no entry and sweeps nothing, so the pending request stays.
    game.updateGroup("nothing");
    EXPECT_EQ(game.processGroups.count("nothing"), 0u);
    EXPECT_EQ(game.processGroups["effects"].size(), 1u);
    // There is still no ui group here. Only after one is added does updating it sweep every group,
    // effects included.
    game.updateGroup("ui");
    EXPECT_EQ(game.processGroups["effects"].size(), 1u);
    game.addGameProcessObject("ui", new countingProcess(2002, &deletions));
    game.updateGroup("ui");
    EXPECT_TRUE(game.processGroups["effects"].empty());
    EXPECT_EQ(deletions, 1);
}

TEST_F(GameFixture, DirectibleObjectsAreNumberedAndFoundByName) {
    auto* a = new directibleGameProcessInterface("brush");
    auto* b = new directibleGameProcessInterface("cursor");
    // Directible objects get consecutive process ids when they are constructed.
    EXPECT_EQ(b->processId, a->processId + 1);
    game.addGameProcessObject("ui", a);
    game.addGameProcessObject("ui", b);
    EXPECT_EQ(game.findDirectibleObject("ui", "cursor"), b);
    // Lookup needs an exact name within the named group. Asking about a missing group creates it
    // empty.
    EXPECT_EQ(game.findDirectibleObject("ui", "curso"), nullptr);
    EXPECT_EQ(game.findDirectibleObject("other", "brush"), nullptr);
    EXPECT_EQ(game.processGroups.count("other"), 1u);
}

TEST_F(GameFixture, DuplicateProcessIdEndsTheProgram) {
    // A repeated id ends the program with EXIT_FAILURE even across groups; EXPECT_EXIT runs the
    // block in a child process.
    EXPECT_EXIT(
        {
            game.addGameProcessObject("ui", new countingProcess(5, nullptr));
            game.addGameProcessObject("fx", new countingProcess(5, nullptr));
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(GameFixture, TapsReachEnabledGroupsThenTheHandler) {
    int deletions = 0;
    auto* listener = new countingProcess(3001, &deletions);
    auto* muted = new countingProcess(3002, &deletions);
    game.addGameProcessObject("buttons", listener);
    game.addGameProcessObject("ui", muted);
    game.groupTapEnabled["buttons"] = true;
    int handled = 0;
    game.tapHandler = [&](float, float, int) { ++handled; };
    // Only groups with taps enabled get the tap, and tapHandler runs after them. With no handler,
    // both tap and tilt print an error.
    game.tap(5, 6, 1);
    EXPECT_EQ(listener->taps, 1);
    EXPECT_EQ(muted->taps, 0);
    EXPECT_EQ(handled, 1);
    game.tapHandler = nullptr;
    EXPECT_EQ(captured([&] { game.tap(5, 6, 1); }),
              "basicGame::tap() - ERROR! game_state is NULL!\n");
    EXPECT_EQ(captured([&] { game.tilt(1, 2, 3); }),
              "basicGame::tilt() - ERROR! game_state is NULL!\n");
}

TEST(CounterText, FormatsMinutesAndSeconds) {
    struct Case {
        int format, value;
        const char* text;
    };
    const Case cases[] = {
        {1, 59, "0:59"}, {1, 60, "1:00"}, {1, 65, "1:05"}, {1, 600, "10:00"}, {0, 65, "65"}};
    for (const Case& c : cases) {
        gameCounter counter;
        counter.format = c.format;
        counter.value = c.value;
        EXPECT_EQ(counter.formattedText(), c.text);
    }
}

TEST_F(GameFixture, CounterCollectsTouchingSeekers) {
    auto box = [](float x, float y) {
        gameSceneObject object;
        object.x = x;
        object.y = y;
        object.width = object.height = 10;
        return object;
    };
    gameSceneObject anchor = box(0, 0);
    gameSceneObject text;
    text.advances = {0, 6, 12};
    gameSceneObject fade;
    // The boxes are 10 wide. near starts at the anchor's right edge at x 10, while far starts at
    // 30, well clear of it.
    gameSceneObject near = box(10, 0);
    gameSceneObject far = box(30, 0);
    auto counter = std::make_unique<gameCounter>();
    counter->accumulate = true;
    counter->value = 4;
    counter->anchor = &anchor;
    counter->textObject = &text;
    counter->fadeObject = &fade;
    counter->offsetY = 3;
    for (gameSceneObject* object : {&near, &far}) {
        auto seeker = std::make_unique<gameSeeker>();
        seeker->object = object;
        seeker->posX = object->x;
        seeker->targetX = object->x;
        seeker->amount = 5;
        counter->collectables.push_back(seeker.get());
        game.seekers.push_back(std::move(seeker));
    }
    game.counters.push_back(std::move(counter));
    game.update();
    const gameCounter& c = *game.counters[0];
    // Collecting near adds its amount of 5 to the value of 4 and removes near from the game's
    // seekers and the counter's list, while far stays. The fade becomes 0.95 and is copied to the
    // fade object's alpha.
    EXPECT_EQ(c.value, 9);
    EXPECT_EQ(game.seekers.size(), 1u);
    EXPECT_EQ(c.collectables.size(), 1u);
    EXPECT_FLOAT_EQ(c.fade, 0.95f);
    EXPECT_FLOAT_EQ(fade.alpha, 0.95f);
    // The text still shows 4, the value from before this update's collection. It sits at offsetY
    // 3, and its advances are rebuilt to a single entry for its one glyph.
    EXPECT_EQ(text.text, "4");
    EXPECT_FLOAT_EQ(text.x, -6);
    EXPECT_FLOAT_EQ(text.y, 3);
    EXPECT_EQ(text.advances, std::vector<float>(1, 0.0f));
}

TEST(PingPongValue, TurnsAtTheLimitsOrHolds) {
    pingPongValue wave;
    wave.low = 0;
    wave.high = 1;
    wave.stepSize = 0.3f;
    // Steps of 0.3 reach 0.9. The next step stops at high 1.0 and turns, and the value then falls
    // to 0.7 and 0.4.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 0.4f};
    for (float e : expected) {
        wave.step();
        EXPECT_NEAR(wave.value, e, 1e-6);
    }
    pingPongValue held = wave;
    held.value = 0.9f;
    held.rising = true;
    // With holdAtEnd, the value stays at 1.0 and rising stays set instead of turning.
    held.holdAtEnd = true;
    for (int i = 0; i < 3; ++i) held.step();
    EXPECT_FLOAT_EQ(held.value, 1.0f);
    EXPECT_TRUE(held.rising);
}

TEST(GameSeeker, OnItsTargetTheVelocityDecaysByDamping) {
    gameSceneObject object;
    gameSeeker seeker;
    seeker.object = &object;
    seeker.velX = 2;
    seeker.damping = 0.5f;
    seeker.maxSpeed = 100;
    seeker.strength = 50;
    seeker.targetX = 0;
    // With the target at the current position, damping 0.5 halves velX from 2 to 1. The position
    // then moves by the new velocity times the step, 1/30, and the object's x follows posX.
    seeker.step(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(seeker.velX, 1);
    EXPECT_FLOAT_EQ(seeker.posX, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(object.x, seeker.posX);
}

TEST_F(GameFixture, PlayersWithRemovedBodiesLeaveTheList) {
    struct countingPlayer : gamePlayer {
        int* updates;
        explicit countingPlayer(int* u) : updates(u) {}
        void update() override { ++*updates; }
    };
    int updates = 0;
    physicsBody gone;
    gone.removeMark = true;
    auto kept = std::make_unique<countingPlayer>(&updates);
    auto dropped = std::make_unique<countingPlayer>(&updates);
    dropped->body = &gone;
    game.players->playerList.push_back(std::move(kept));
    game.players->playerList.push_back(std::move(dropped));
    game.update();
    // The player whose body is marked for removal leaves the list. updates is 1, so only the kept
    // player was updated.
    EXPECT_EQ(game.players->playerList.size(), 1u);
    EXPECT_EQ(updates, 1);
}

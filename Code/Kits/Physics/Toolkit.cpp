// The world: a Bullet dynamics world stepped in equal sub-steps, with the
// events and actions of each sub-step run between collision detection and
// the solve.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

class StepWorld : public SweptWorld
{
  public:
    StepWorld(Toolkit::Impl* impl)
        : SweptWorld(impl->dispatcher, impl->broadphase, impl->solver, impl->configuration), m_impl(impl)
    {
        impl->predictive = &m_predictiveManifolds;
    }

    void begin(btScalar dt)
    {
        saveKinematicState(dt);
        applyGravity();
    }

    void singleStep(btScalar dt) { internalSingleStepSimulation(dt); }

    // Released before the world goes, so their points' data is freed.
    void releasePredictive() { releasePredictiveContacts(); }

    // A body taken out mid-step takes its predictive contacts with it, as
    // Bullet's removal does with the others.
    void forgetPredictive(const btCollisionObject* object)
    {
        for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i)
        {
            btPersistentManifold* manifold = m_predictiveManifolds[i];
            if (manifold->getBody0() == object || manifold->getBody1() == object)
            {
                m_dispatcher1->releaseManifold(manifold);
                m_predictiveManifolds.removeAtIndex(i);
            }
        }
    }

  protected:
    void internalSingleStepSimulation(btScalar dt) override
    {
        predictUnconstraintMotion(dt);
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = dt;
        info.m_stepCount = 0;
        createPredictiveContacts(dt);
        performDiscreteCollisionDetection();
        // Callbacks may take bodies out here, before the islands are built.
        m_impl->dispatchEvents();
        m_impl->runActions();
        calculateSimulationIslands();
        getSolverInfo().m_timeStep = dt;
        solveConstraints(getSolverInfo());
        integrateTransforms(dt);
        updateActions(dt);
        updateActivationState(dt);
    }

  private:
    Toolkit::Impl* m_impl;
};

Toolkit::Toolkit() : m_impl(new (Alloc(sizeof(Impl))) Impl())
{
    Impl& d = *m_impl;
    d.owner = this;
    d.configuration = new ContactConfiguration();
    d.dispatcher = new btCollisionDispatcher(d.configuration);
    d.dispatcher->setNearCallback(NearCallback);
    d.broadphase = new btDbvtBroadphase();
    d.solver = new btSequentialImpulseConstraintSolver();
    d.world = new StepWorld(m_impl);
    gContactDestroyedCallback = ForgetReported;
    d.world->setGravity(btVector3(0, -9.81f, 0));
    d.world->setWorldUserInfo(m_impl);
}

Toolkit::~Toolkit()
{
    Impl& d = *m_impl;
    // Whatever is still in the world leaves it; the owners delete the bodies.
    for (int i = d.world->getNumConstraints() - 1; i >= 0; --i)
        d.world->removeConstraint(d.world->getConstraint(i));
    btCollisionObjectArray& objects = d.world->getCollisionObjectArray();
    while (objects.size() > 0)
    {
        btCollisionObject* object = objects[objects.size() - 1];
        if (RigidBody* body = BodyOf(object))
            body->m_toolkit = nullptr;
        d.world->removeCollisionObject(object);
    }
    static_cast<StepWorld*>(d.world)->releasePredictive();
    for (int i = 0; i < d.joining.size(); ++i)
        d.joining[i]->m_joining = nullptr;
    for (int i = 0; i < d.doomed.size(); ++i)
        delete d.doomed[i];
    delete d.world;
    delete d.solver;
    delete d.broadphase;
    delete d.dispatcher;
    delete d.configuration;
    m_impl->~Impl();
    Free(m_impl);
}

void Toolkit::step(double time, int n)
{
    Impl& d = *m_impl;
    if (n <= 0)
        return;
    double start = d.time;
    btScalar dt = btScalar((time - start) / n);
    holdDeletes(true);
    auto* world = static_cast<StepWorld*>(d.world);
    world->begin(dt);
    for (int i = 0; i < n; ++i)
    {
        d.previousTime = d.time;
        d.time = i + 1 == n ? time : start + (time - start) * (i + 1) / n;
        world->singleStep(dt);
    }
    d.world->clearForces();
    holdDeletes(false);
}

void Toolkit::holdDeletes(bool on)
{
    Impl& d = *m_impl;
    d.holds += on ? 1 : -1;
    if (d.holds > 0)
        return;
    d.holds = 0;
    endHold();
}

void Toolkit::endHold()
{
    Impl& d = *m_impl;
    while (d.joining.size() > 0)
    {
        RigidBody* body = d.joining[d.joining.size() - 1];
        d.joining.pop_back();
        body->m_joining = nullptr;
        addBody(body);
    }
    d.departed.clear();
    for (int i = 0; i < d.doomed.size(); ++i)
        delete d.doomed[i];
    d.doomed.clear();
}

void Toolkit::release(RigidBody* body)
{
    Impl& d = *m_impl;
    d.departed.remove(body);
    d.joining.remove(body);
    if (body->m_joining == this)
        body->m_joining = nullptr;
}

void Toolkit::setGravity(const Vector& g)
{
    btDiscreteDynamicsWorld& world = *m_impl->world;
    world.setGravity(ToBt(g));
    // Bullet gives it to awake bodies only; sleeping ones have it when they wake.
    btAlignedObjectArray<btRigidBody*>& bodies = world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
        if (!(bodies[i]->getFlags() & BT_DISABLE_WORLD_GRAVITY))
            bodies[i]->setGravity(ToBt(g));
}

void Toolkit::addBody(RigidBody* body)
{
    Impl& d = *m_impl;
    if (body->m_toolkit == this || body->m_joining == this || body->m_removePending)
        return;
    if (body->m_joining)
        body->m_joining->release(body);
    if (body->m_toolkit)
        body->m_toolkit->removeBody(body);
    if (d.holds > 0 && d.departed.findLinearSearch(body) == d.departed.size())
    {
        // Events and actions of the step may be walking the world.
        body->m_joining = this;
        d.joining.push_back(body);
        return;
    }
    d.departed.remove(body);
    body->m_toolkit = this;
    d.world->addRigidBody(body->m_body);
    // Bullet sets the world's gravity on every body it takes in.
    body->applyFlags();
}

void Toolkit::removeBody(RigidBody* body)
{
    Impl& d = *m_impl;
    if (body->m_joining == this)
        release(body);
    if (body->m_toolkit != this)
        return;
    static_cast<StepWorld*>(d.world)->forgetPredictive(body->m_body);
    d.world->removeRigidBody(body->m_body);
    body->m_toolkit = nullptr;
    if (d.holds > 0)
        d.departed.push_back(body);
    // A pair that began while it was in the world ends unreported.
    for (int i = d.overlaps.size() - 1; i >= 0; --i)
        if (d.overlaps[i].first->body == body || d.overlaps[i].second->body == body)
            d.overlaps.removeAtIndex(i);
}

void Toolkit::destroyBody(RigidBody* body)
{
    if (!body || body->m_removePending)
        return;
    if (body->m_toolkit && body->m_toolkit != this)
    {
        body->m_toolkit->destroyBody(body);
        return;
    }
    Impl& d = *m_impl;
    d.forget(body);
    removeBody(body);
    release(body);
    if (d.holds > 0)
    {
        // Events still to be raised may name it.
        body->m_removePending = true;
        d.doomed.push_back(body);
        return;
    }
    delete body;
}

void Toolkit::addAction(Action* action)
{
    if (m_impl->actions.findLinearSearch(action) == m_impl->actions.size())
        m_impl->actions.push_back(action);
}

void Toolkit::removeAction(Action* action)
{
    m_impl->actions.remove(action);
}

void Toolkit::Impl::runActions()
{
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->apply(*owner, time, previousTime);
}

void Toolkit::Impl::refreshBounds(RigidBody* body)
{
    world->updateSingleAabb(body->m_body);
}
} // namespace Havok

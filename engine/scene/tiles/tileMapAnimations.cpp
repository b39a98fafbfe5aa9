// The tile map's animated definitions: one controller per definition, shared by every cell that
// shows the animation unless a cell asked for its own, so shared cells animate in step and cost one
// update per tick however many there are.

#include "scene/imagemaps/animationController.h"
#include "scene/tiles/tileMap.h"

z2dTileMap::cAnimationTileNode::cAnimationTileNode() : cRootTileNode(Animated), controller(new z2dAnimationController)
{
}

z2dTileMap::cAnimationTileNode::~cAnimationTileNode()
{
   delete controller;
}

z2dTileMap::cAnimationTileNode* z2dTileMap::createAnimationTileNode(const char* animationName)
{
   cAnimationTileNode* node = new cAnimationTileNode;
   // An animation that cannot play (no frames, no image map) would leave a cell showing nothing
   // while reporting success.
   if (!node->controller->playAnimation(animationName, false, -1, false))
   {
      delete node;
      return nullptr;
   }
   mAnimationControllers.push_back(node->controller);
   mTileNodes.push_back(node);
   return node;
}

z2dTileMap::cAnimationTileNode* z2dTileMap::findAnimationTileNode(const z2dAnimationDatablock* animation) const
{
   if (!animation)
      return nullptr;
   for (cRootTileNode* node : mTileNodes)
   {
      if (node->kind != cRootTileNode::Animated)
         continue;
      cAnimationTileNode* animated = static_cast<cAnimationTileNode*>(node);
      if (animated->controller->getAnimationDatablock() == animation)
         return animated;
   }
   return nullptr;
}

void z2dTileMap::advanceAnimations(F32 elapsed)
{
   for (z2dAnimationController* controller : mAnimationControllers)
      controller->updateAnimation(elapsed);
}

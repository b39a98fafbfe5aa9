// Coins: a spinning sprite with a trigger under it. The hero entering the trigger takes the coin:
// the score goes up, the coin sound plays and sparks fly.

datablock z2dImageMapDatablock(CoinImageMap) { imageName = "art/coin"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
datablock z2dAnimationDatablock(CoinSpinAnimation) { imageMap = "CoinImageMap"; animationFrames = "0 1 2 3 2 1"; animationTime = 0.6; };

function Coins::place(%position)
{
   %sprite = new z2dAnimatedSprite();
   Level.addToScene(%sprite);
   %sprite.setSize(2, 2);
   %sprite.setPosition(%position);
   %sprite.setLayer($Level::coinLayer);
   %sprite.playAnimation(CoinSpinAnimation);

   %trigger = new z2dTrigger() { class = "CoinTrigger"; };
   Level.addToScene(%trigger);
   %trigger.setSize(2, 2);
   %trigger.setPosition(%position);
   %trigger.setGraphGroup($Level::coinGroup);
   %trigger.setCollisionGroups($Level::heroGroup);
   %trigger.setStayCallback(false);
   %trigger.setLeaveCallback(false);
   %trigger.sprite = %sprite;
   $Level::coinCount++;
}

function CoinTrigger::onEnter(%this, %object)
{
   if (%object != Hero.getId())
      return;
   Effects::burst(%this.getPosition());
   Sounds::play(CoinSound);
   $Level::score++;
   Level::showScore();
   if ($Level::score == $Level::coinCount)
      Level::won();
   %this.sprite.safeDelete();
   %this.safeDelete();
}

// A particle update loop over global arrays: positions and velocities in fixed point, moved and
// bounced off the walls of a square every step.
function particles()
{
   for (%i = 0; %i < 1000; %i++)
   {
      $Particle::x[%i] = (%i * 7919) % 100000;
      $Particle::y[%i] = (%i * 104729) % 100000;
      $Particle::vx[%i] = %i % 200 - 100;
      $Particle::vy[%i] = (%i * 3) % 200 - 100;
   }
   for (%step = 0; %step < 100; %step++)
      for (%i = 0; %i < 1000; %i++)
      {
         %x = $Particle::x[%i] + $Particle::vx[%i];
         if (%x < 0 || %x >= 100000)
         {
            $Particle::vx[%i] = -$Particle::vx[%i];
            %x = $Particle::x[%i] + $Particle::vx[%i];
         }
         $Particle::x[%i] = %x;
         %y = $Particle::y[%i] + $Particle::vy[%i];
         if (%y < 0 || %y >= 100000)
         {
            $Particle::vy[%i] = -$Particle::vy[%i];
            %y = $Particle::y[%i] + $Particle::vy[%i];
         }
         $Particle::y[%i] = %y;
      }
   %total = 0;
   for (%i = 0; %i < 1000; %i++)
      %total = (%total + $Particle::x[%i] + $Particle::y[%i]) % 1000003;
   return %total;
}

function benchRun()
{
   return particles();
}

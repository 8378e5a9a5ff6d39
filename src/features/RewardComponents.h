#pragma once
// Registers the layout components of the reward screens (energy, daily videos, sign-in,
// withdrawal); calling it again replaces the same factories.
void RegisterRewardComponents();

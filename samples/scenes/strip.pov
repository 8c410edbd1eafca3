// One strip of the montage: the middle of the can, 45 degrees of its
// circumference wide (2 sin 22.5 degrees of its width), with the can
// turned by Turn degrees. Four strips turned 45 degrees apart side by side
// show 180 degrees of the label. Render at 122 x 384.
#include "common.inc"
#ifndef (Turn) #declare Turn = 0; #end
Front_Camera(2 * sin(radians(22.5)), 2.4)
cylinder { <0, -1.2, 0>, <0, 1.2, 0>, 1 Label_Texture(Turn) }

// A can with a label, seen straight on: the can (radius 1, height 2.4)
// fills the picture exactly. Render at 320 x 384 (+W320 +H384).
#include "common.inc"
#ifndef (Turn) #declare Turn = 0; #end
#ifndef (Margin) #declare Margin = 0; #end
Front_Camera(2 + 2 * Margin, 2.4 + 2 * Margin)
cylinder { <0, -1.2, 0>, <0, 1.2, 0>, 1 Label_Texture(Turn) }

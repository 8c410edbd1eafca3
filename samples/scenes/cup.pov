// A cone standing on its wide end (a paper cup upside down): bottom radius
// 1, top radius 0.5 (top ratio 0.5, taper 50), height 2.4, with the label.
// The picture holds the bottom's width and the height exactly. Render at
// 320 x 384.
#include "common.inc"
Front_Camera(2, 2.4)
cone { <0, -1.2, 0>, 1, <0, 1.2, 0>, 0.5 Label_Texture(0) }

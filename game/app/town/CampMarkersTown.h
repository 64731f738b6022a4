#pragma once
// The town rules' story markers shown as the camp's story notices: a marker shown puts
// a story balloon over its character, a marker hidden takes the balloon away whatever
// posted it.
struct STownServices;
class CCampMarkerLayer;

// Fills the two marker services; with a null layer they do nothing.
void BindTownMarkers(STownServices& services, CCampMarkerLayer* layer);

#pragma once
// The downloadable content beside the data archive: every "data<N>.qdv" of the working folder,
// N a positive decimal number written without leading zeros, is mounted as content archive N
// under the name of its digits. A region whose "Region.DLC Source ID" is N loads its own and its
// areas' resources from it. Archive mode only (the resource manager mounts nothing otherwise).
// Game thread only.

class XResourceMgr;

// Mounts the content archives present; the number mounted.
int MountContentArchives(XResourceMgr& resources);

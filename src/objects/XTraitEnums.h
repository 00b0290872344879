/*
 * Pairs the enumerations that have fixed names with TEnumNames specializations, through which a
 * name and its number are matched. A name's position plus first gives its value: with first at 0,
 * the third name belongs to value 2. Enumerators and names therefore have to stay in the same
 * order and equal in number. Because files store the number, a new enumerator belongs at the end;
 * one put in the middle would renumber those after it and change what existing files mean. The
 * last two enumerations have no table.
 */
#pragma once
// Every enumeration that data-driven members hold, with its values and names, shared by all
// subsystems. A member holds the 32-bit value; files store the number and texts the name
// (XEnumNameTable.h). The names are data of the object files' text form: keep them exactly.

#include "objects/XEnumNameTable.h"

#include <cstdint>

// The numbers start at 0 although the texts count from 1: a stored 0 means Level 1 and a stored 3
// means Level 4.
enum AI_LEVEL : int32_t {
    AI_LEVEL_1,
    AI_LEVEL_2,
    AI_LEVEL_3,
    AI_LEVEL_4,
};
template <>
struct TEnumNames<AI_LEVEL> {
    // Static constexpr members are implicitly inline, so many source files can include this header
    // without a separate definition of the array.
    static constexpr int first = 0;
    // The array takes its length from the list, so a name left out would shift the later ones down
    // by one value and leave the last value without a text.
    static constexpr const char* names[] = {"Level 1", "Level 2", "Level 3", "Level 4"};
};

// Zero is By Height, so a member left at 0 names neither Stand nor Crouch; those are 1 and 2.
enum AI_STANCE : int32_t {
    AI_STANCE_BY_HEIGHT,
    AI_STANCE_STAND,
    AI_STANCE_CROUCH,
};
template <>
struct TEnumNames<AI_STANCE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"By Height", "Stand", "Crouch"};
};

// There is no None: each number from 0 to 5 names a trajectory, and 0 is Linear.
enum AMMO_TRAJECTORY : int32_t {
    AMMO_TRAJECTORY_LINEAR,
    AMMO_TRAJECTORY_LINEAR_SPREAD,
    AMMO_TRAJECTORY_PARABOLIC,
    AMMO_TRAJECTORY_RADIAL,
    AMMO_TRAJECTORY_CONVERGING,
    AMMO_TRAJECTORY_HEAT_SEEKING,
};
template <>
struct TEnumNames<AMMO_TRAJECTORY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Linear", "Linear Spread", "Parabolic", "Radial",
        "Converging", "Heat Seeking"};
};

// The bullet kinds take 0 to 2, so a test for a bullet of any kind has to cover three values, not
// just AMMO_TYPE_BULLET.
enum AMMO_TYPE : int32_t {
    AMMO_TYPE_BULLET,
    AMMO_TYPE_INSTANT_HIT_BULLET,
    AMMO_TYPE_INSTANT_MULTI_HIT_BULLET,
    AMMO_TYPE_PLASMA,
    AMMO_TYPE_MISSILE,
    AMMO_TYPE_ELECTRICITY,
    // Poison and Napalm are 6 and 7 here but 4 and 5 in SKILL_TYPE, so a number cannot be carried
    // from one enumeration to the other.
    AMMO_TYPE_POISON,
    AMMO_TYPE_NAPALM,
};
template <>
struct TEnumNames<AMMO_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Bullet", "Instant Hit Bullet",
        "Instant Multi-Hit Bullet", "Plasma", "Missile", "Electricity", "Poison", "Napalm"};
};

// Stand and Crouch are 2 and 3 here but 1 and 2 in AI_STANCE, so convert between the two by case
// and not by a cast.
enum ANIM_CLASS : int32_t {
    ANIM_CLASS_NONE,
    ANIM_CLASS_MOVE,
    ANIM_CLASS_STAND,
    ANIM_CLASS_CROUCH,
    ANIM_CLASS_PRONE,
};
template <>
struct TEnumNames<ANIM_CLASS> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Move", "Stand", "Crouch", "Prone"};
};

enum ANIM_SEQ : int32_t {
    ANIM_SEQ_NONE,
    ANIM_SEQ_IDLE,
    // Walk, left strafe, right strafe and back take three consecutive values each, with the
    // endings S, M and F in that order. The same ending therefore lies 3 apart: WALKM is 3,
    // STRAFELM 6, STRAFERM 9 and BACKM 12.
    ANIM_SEQ_WALKS,
    ANIM_SEQ_WALKM,
    ANIM_SEQ_WALKF,
    ANIM_SEQ_STRAFELS,
    ANIM_SEQ_STRAFELM,
    ANIM_SEQ_STRAFELF,
    ANIM_SEQ_STRAFERS,
    ANIM_SEQ_STRAFERM,
    ANIM_SEQ_STRAFERF,
    ANIM_SEQ_BACKS,
    ANIM_SEQ_BACKM,
    ANIM_SEQ_BACKF,
    // The step of 3 ends here: the shuffles have one value per side, 14 and 15.
    ANIM_SEQ_SHUFFLEL,
    ANIM_SEQ_SHUFFLER,
    ANIM_SEQ_FIDGET,
    ANIM_SEQ_SPEAK,
    ANIM_SEQ_SNAP,
    ANIM_SEQ_SWITCH,
    ANIM_SEQ_DROP,
    ANIM_SEQ_RAISE,
    ANIM_SEQ_SNAP_UP,
    ANIM_SEQ_JUMP,
    ANIM_SEQ_RE_JUMP,
    ANIM_SEQ_LAND,
    ANIM_SEQ_HANG,
    ANIM_SEQ_RECOIL_WEAK,
    ANIM_SEQ_RECOIL_STRONG,
    ANIM_SEQ_DEATH,
    ANIM_SEQ_ACTIVATE,
    ANIM_SEQ_DEACTIVATE,
    ANIM_SEQ_SPAWN,
    ANIM_SEQ_TAUNT,
    ANIM_SEQ_STUN,
};
template <>
struct TEnumNames<ANIM_SEQ> {
    static constexpr int first = 0;
    // The separators vary: Snap_Up and Recoil_Weak keep an underscore, while Re-Jump has a hyphen.
    // A text therefore cannot be derived from its enumerator by one rule and has to be copied from
    // this list.
    static constexpr const char* names[] = {"None", "Idle", "Walks", "Walkm", "Walkf", "StrafeLs",
        "StrafeLm", "StrafeLf", "StrafeRs", "StrafeRm", "StrafeRf", "Backs", "Backm", "Backf",
        "ShuffleL", "ShuffleR", "Fidget", "Speak", "Snap", "Switch", "Drop", "Raise", "Snap_Up",
        "Jump", "Re-Jump", "Land", "Hang", "Recoil_Weak", "Recoil_Strong", "Death", "Activate",
        "Deactivate", "Spawn", "Taunt", "Stun"};
};

// The numbers rise with difficulty, from Easy at 0 to Hard at 2, so ordered comparisons work. A
// value added at the end keeps that only if it is harder than Hard.
enum AREA_DIFFICULTY : int32_t {
    AREA_DIFFICULTY_EASY,
    AREA_DIFFICULTY_MODERATE,
    AREA_DIFFICULTY_HARD,
};
template <>
struct TEnumNames<AREA_DIFFICULTY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Easy", "Moderate", "Hard"};
};

// These are single choices, not bits: Children is 2 and Parents is 3, and a bitwise or of the two
// gives 3, which is Parents alone.
enum ATTACH_PARTICLE_BONE_TRAVERSAL : int32_t {
    ATTACH_PARTICLE_BONE_TRAVERSAL_NONE,
    ATTACH_PARTICLE_BONE_TRAVERSAL_ALL,
    ATTACH_PARTICLE_BONE_TRAVERSAL_CHILDREN,
    ATTACH_PARTICLE_BONE_TRAVERSAL_PARENTS,
};
template <>
struct TEnumNames<ATTACH_PARTICLE_BONE_TRAVERSAL> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "All", "Children", "Parents"};
};

// Zero is Sphere, so the value by itself cannot say that there is no trigger shape.
enum ATTACH_TRIGGER : int32_t {
    ATTACH_TRIGGER_SPHERE,
    ATTACH_TRIGGER_PLANE,
    ATTACH_TRIGGER_CYLINDER,
    ATTACH_TRIGGER_CUBE,
};
template <>
struct TEnumNames<ATTACH_TRIGGER> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Sphere", "Plane", "Cylinder", "Cube"};
};

// Two of the three values are invisible, 0 and 2. A plain nonzero test would take Invisible
// Detached for visible, so compare with ATTACH_VISIBILITY_VISIBLE.
enum ATTACH_VISIBILITY : int32_t {
    ATTACH_VISIBILITY_INVISIBLE,
    ATTACH_VISIBILITY_VISIBLE,
    ATTACH_VISIBILITY_INVISIBLE_DETACHED,
};
template <>
struct TEnumNames<ATTACH_VISIBILITY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Invisible", "Visible", "Invisible Detached"};
};

enum BLEND_MODE : int32_t {
    // None is -1 and not 0, so a member cleared to zero holds Modulated.
    BLEND_MODE_NONE = -1,
    BLEND_MODE_MODULATED,
    BLEND_MODE_ADDITIVE,
    BLEND_MODE_SUBTRACTIVE,
    BLEND_MODE_ONE,
};
template <>
struct TEnumNames<BLEND_MODE> {
    // Has to equal the lowest enumerator: position 0 is None at -1 and position 3 is Subtractive
    // at 2. With 0 here, each text would name a value one too high.
    static constexpr int first = -1;
    static constexpr const char* names[] = {"None", "Modulated", "Additive", "Subtractive", "One"};
};

// Obstruction Only and Non-Obstruction are values of their own beside Normal, not flags, so a
// member holds just one of the five behaviours.
enum COLLISION_BEHAVIOR : int32_t {
    COLLISION_BEHAVIOR_NORMAL,
    COLLISION_BEHAVIOR_OBSTRUCTION_ONLY,
    COLLISION_BEHAVIOR_NON_OBSTRUCTION,
    COLLISION_BEHAVIOR_FOOTPRINT,
    COLLISION_BEHAVIOR_AIM_ASSIST,
};
template <>
struct TEnumNames<COLLISION_BEHAVIOR> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Normal", "Obstruction Only", "Non-Obstruction",
        "Footprint", "Aim-Assist"};
};

// The numbers are those of Direct3D 9's own light type, which also starts at 1, so 0 is no light
// type. The Direct3D 9 headers define an enumeration with this same tag, so one source file cannot
// include both them and this header.
enum _D3DLIGHTTYPE : int32_t {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT,
    D3DLIGHT_DIRECTIONAL,
};
template <>
struct TEnumNames<_D3DLIGHTTYPE> {
    // Position 0 is Point at 1 and position 2 is Directional at 3, which leaves 0 without a text.
    static constexpr int first = 1;
    static constexpr const char* names[] = {"Point", "Spot", "Directional"};
};

enum EALIGN_BILLBOARD_TYPE : int32_t {
    ALIGN_BILLBOARD_FACE_TO_CAMERA,
    ALIGN_BILLBOARD_SAME_AS_CAMERA,
    ALIGN_BILLBOARD_VERTICAL_FACE_TO_CAMERA,
    ALIGN_BILLBOARD_VERTICAL_PARALLEL_TO_CAMERA,
    ALIGN_BILLBOARD_ARBITRARY_AXIS,
};
template <>
struct TEnumNames<EALIGN_BILLBOARD_TYPE> {
    static constexpr int first = 0;
    // The commas inside the quotes belong to the texts: "Vertical, face to camera" is one name,
    // for value 2.
    static constexpr const char* names[] = {"Face to Camera", "Same as Camera",
        "Vertical, face to camera", "Vertical, parallel to camera", "Arbitrary Axis"};
};

// U is 1, V is 2 and UV is 3, so the two low bits tell which axes are offset, and Tiled at 4 has
// neither bit set. Reordering the values would lose that.
enum EAnimationUVType : int32_t {
    ANIMUV_NONE,
    ANIMUV_OFFSETU,
    ANIMUV_OFFSETV,
    ANIMUV_OFFSETUV,
    ANIMUV_TILED,
};
template <>
struct TEnumNames<EAnimationUVType> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "OffsetU", "OffsetV", "OffsetUV", "Tiled"};
};

enum EFFECT_TYPE : int32_t {
    EFFECT_TYPE_BASIC,
    EFFECT_TYPE_SIMPLE,
    EFFECT_TYPE_PARTICLESYSTEM,
    EFFECT_TYPE_NORMALMAP,
    EFFECT_TYPE_REFRACTIONMAP,
    EFFECT_TYPE_SCREENREFRACTION,
    EFFECT_TYPE_FUR,
    EFFECT_TYPE_WATER,
    EFFECT_TYPE_MULTIMAP,
};
template <>
struct TEnumNames<EFFECT_TYPE> {
    static constexpr int first = 0;
    // These texts run their words together, ParticleSystem and not Particle System, unlike spaced
    // texts such as Heat Seeking.
    static constexpr const char* names[] = {"Basic", "Simple", "ParticleSystem", "NormalMap",
        "RefractionMap", "ScreenRefraction", "Fur", "Water", "MultiMap"};
};

enum EMESH_BILLBOARD_TYPE : int32_t {
    MESH_BILLBOARD_NONE,
    MESH_BILLBOARD_ROT_AROUND_Z,
    MESH_BILLBOARD_PERP_TO_CAMERA_DIR,
};
template <>
struct TEnumNames<EMESH_BILLBOARD_TYPE> {
    static constexpr int first = 0;
    // The full stops are part of the texts, including the one that ends the last name.
    static constexpr const char* names[] = {"None", "Rot. around Z", "Perp. to camera dir."};
};

// The numbers 0 to 3 equal Direct3D 9's D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR and
// D3DTEXF_ANISOTROPIC; reordering them would break that match.
enum EMinMagFilterType : int32_t {
    MINMAG_FILTER_NONE,
    MINMAG_FILTER_POINT,
    MINMAG_FILTER_LINEAR,
    MINMAG_FILTER_ANISOTROPIC,
};
template <>
struct TEnumNames<EMinMagFilterType> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Point", "Linear", "Anisotropic"};
};

// These are the first three numbers of EMinMagFilterType. Its 3, Anisotropic, has no counterpart
// here, so a value copied from there has to be checked first.
enum EMipFilterType : int32_t {
    MIP_FILTER_NONE,
    MIP_FILTER_POINT,
    MIP_FILTER_LINEAR,
};
template <>
struct TEnumNames<EMipFilterType> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Point", "Linear"};
};

// Zero is Closest Pt, so a cleared member starts there and not in Follow.
enum ESPLINE_FOLLOW_STATE : int32_t {
    SPLINE_FOLLOW_CLOSEST_PT,
    SPLINE_FOLLOW_FOLLOW,
};
template <>
struct TEnumNames<ESPLINE_FOLLOW_STATE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Closest Pt", "Follow"};
};

// Moving the camera and moving the look-at point are separate choices, and no value stands for
// both together.
enum ESPLINE_USER_CONTROL : int32_t {
    SPLINE_USER_CONTROL_FIXED,
    SPLINE_USER_CONTROL_MOVE_CAMERA,
    SPLINE_USER_CONTROL_MOVE_LOOK_AT,
};
template <>
struct TEnumNames<ESPLINE_USER_CONTROL> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Fixed", "Move Camera", "Move Look At"};
};

// A member names one dependency at a time: 3 is Animation, not Movie (1) combined with Sound (2).
enum ETimerDependency : int32_t {
    TIMER_DEPENDENCY_NONE,
    TIMER_DEPENDENCY_MOVIE,
    TIMER_DEPENDENCY_SOUND,
    TIMER_DEPENDENCY_ANIMATION,
};
template <>
struct TEnumNames<ETimerDependency> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Movie", "Sound", "Animation"};
};

// Center comes last, at 2, so the numbers do not run from left to right across a line. Left and
// Right have the same numbers as in HORIZ_ALIGN, which has no centre.
enum FONT_JUSTIFY : int32_t {
    FONT_JUSTIFY_LEFT,
    FONT_JUSTIFY_RIGHT,
    FONT_JUSTIFY_CENTER,
};
template <>
struct TEnumNames<FONT_JUSTIFY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Left", "Right", "Center"};
};

// Menu Screen is 4, so a test for nonzero counts the menu along with the three play modes.
enum GAME_MODE : int32_t {
    GAME_MODE_NONE,
    GAME_MODE_SINGLE_PLAYER,
    GAME_MODE_LAN_PLAY,
    GAME_MODE_LIVE_PLAY,
    GAME_MODE_MENU_SCREEN,
};
template <>
struct TEnumNames<GAME_MODE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Single Player", "Lan Play", "Live Play",
        "Menu Screen"};
};

// Use Both is a third choice and not a combination of bits: Item is 0, so it could not be tested
// as a bit.
enum HIT_FX_PRECEDENT : int32_t {
    HIT_FX_PRECEDENT_ITEM,
    HIT_FX_PRECEDENT_MATERIAL,
    HIT_FX_PRECEDENT_USE_BOTH,
};
template <>
struct TEnumNames<HIT_FX_PRECEDENT> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Item", "Material", "Use Both"};
};

// Zero is Opaque here but Invisible in ATTACH_VISIBILITY, so the two kinds of visibility cannot be
// exchanged by number.
enum HOLOGRAM_VISIBILITY : int32_t {
    HOLOGRAM_VISIBILITY_OPAQUE,
    HOLOGRAM_VISIBILITY_TRANSPARENT,
    HOLOGRAM_VISIBILITY_UNI_DIRECTIONAL,
};
template <>
struct TEnumNames<HOLOGRAM_VISIBILITY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Opaque", "Transparent", "Uni-Directional"};
};

// There is no None, so a cleared member already asks for the left side.
enum HORIZ_ALIGN : int32_t {
    HORIZ_ALIGN_LEFT,
    HORIZ_ALIGN_RIGHT,
};
template <>
struct TEnumNames<HORIZ_ALIGN> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Left", "Right"};
};

// Zero is a real event, Screen Load, so a member cannot use 0 to say that it waits for nothing.
// The values run from 0 to 21.
enum HUD_EVENT : int32_t {
    HUD_EVENT_SCREEN_LOAD,
    HUD_EVENT_PUZZLE_START,
    HUD_EVENT_END_OF_MEDIA_CLIP,
    HUD_EVENT_CLOCK_EXPIRATION,
    HUD_EVENT_TISA_EXPIRATION,
    HUD_EVENT_BUZZER_PRESS,
    // Any, correct and incorrect are three unrelated numbers, 6, 7 and 8. A comparison with the
    // Any value does not match the other two, so code that wants them has to test for them as
    // well.
    HUD_EVENT_PLAYER_ANY_ANSWER,
    HUD_EVENT_PLAYER_CORRECT_ANSWER,
    HUD_EVENT_PLAYER_INCORRECT_ANSWER,
    HUD_EVENT_EVERY_PLAYER_ANSWERED,
    HUD_EVENT_EXIT,
    HUD_EVENT_VO_FEEDBACK_DONE,
    HUD_EVENT_POINT_SELECTION,
    HUD_EVENT_DIALOG_ENABLE,
    HUD_EVENT_DIALOG_DISABLE,
    HUD_EVENT_FINISHED_TALLYING_SCORE,
    HUD_EVENT_COUNTER_COMPLETE,
    // The two custom events, 17 and 18, have texts that differ only inside the parentheses, which
    // are part of the name.
    HUD_EVENT_CUSTOM_SCRIPT,
    HUD_EVENT_CUSTOM_CODE,
    HUD_EVENT_EXPLICIT_ANSWER_REVEAL_CORRECT,
    HUD_EVENT_EXPLICIT_ANSWER_REVEAL_INCORRECT,
    HUD_EVENT_EXPLICIT_TEXT_SELECTION,
};
template <>
struct TEnumNames<HUD_EVENT> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Screen Load", "Puzzle Start", "End of Media Clip",
        "Clock Expiration", "TISA Expiration", "Buzzer Press", "Player Any Answer",
        "Player Correct Answer", "Player Incorrect Answer", "Every Player Answered", "Exit",
        "VO Feedback Done", "Point Selection", "Dialog Enable", "Dialog Disable",
        "Finished Tallying Score", "Counter Complete", "Custom (Script)", "Custom (Code)",
        "Explicit - Answer Reveal Correct", "Explicit - Answer Reveal Incorrect",
        "Explicit - Text Selection"};
};

// None is 0, so a nonzero test tells whether Inside or Outside was chosen.
enum INTERFACE_ALIGN : int32_t {
    INTERFACE_ALIGN_NONE,
    INTERFACE_ALIGN_INSIDE,
    INTERFACE_ALIGN_OUTSIDE,
};
template <>
struct TEnumNames<INTERFACE_ALIGN> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Inside", "Outside"};
};

// Zero is a real choice, Object, so this value alone cannot say that none was made.
enum LOD_TYPE : int32_t {
    LOD_TYPE_OBJECT,
    LOD_TYPE_SUBMESH,
};
template <>
struct TEnumNames<LOD_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Object", "SubMesh"};
};

// A cleared member means the Area context; HUD has to be set explicitly.
enum LUA_CONTEXT : int32_t {
    LUA_CONTEXT_AREA,
    LUA_CONTEXT_HUD,
};
template <>
struct TEnumNames<LUA_CONTEXT> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Area", "HUD"};
};

// An array indexed by material needs 13 entries, from Normal at 0 to Body at 12, and has to grow
// with each material added.
enum MATERIAL_TYPE : int32_t {
    MATERIAL_TYPE_NORMAL,
    MATERIAL_TYPE_DIRT,
    MATERIAL_TYPE_STONE,
    MATERIAL_TYPE_WOOD,
    MATERIAL_TYPE_METAL,
    MATERIAL_TYPE_MUD,
    MATERIAL_TYPE_WATER,
    MATERIAL_TYPE_PLASTIC,
    MATERIAL_TYPE_GRASS,
    MATERIAL_TYPE_BUNKER,
    // The same word need not have the same number elsewhere: Hologram is 10 here and 2 in
    // PICKUP_TYPE, and Barkskin is 11 here and 10 in SKILL_TYPE.
    MATERIAL_TYPE_HOLOGRAM,
    MATERIAL_TYPE_BARKSKIN,
    MATERIAL_TYPE_BODY,
};
template <>
struct TEnumNames<MATERIAL_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Normal", "Dirt", "Stone", "Wood", "Metal", "Mud",
        "Water", "Plastic", "Grass", "Bunker", "Hologram", "Barkskin", "Body"};
};

// Normal is 0, so HUD and Terrain meshes are the ones that have to be marked.
enum MESH_TYPE : int32_t {
    MESH_TYPE_NORMAL,
    MESH_TYPE_HUD,
    MESH_TYPE_TERRAIN,
};
template <>
struct TEnumNames<MESH_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Normal", "HUD", "Terrain"};
};

// MessageIdFromName searches this enumeration's names and gives 0 for an unknown one. Zero is also
// MESSAGE_STATE_NONE, so a result of 0 does not tell that name from a misspelled one. The values
// run from 0 to 55.
enum MESSAGE_ENUM : int32_t {
    MESSAGE_STATE_NONE,
    MESSAGE_STATE_ENTER,
    MESSAGE_STATE_UPDATE,
    MESSAGE_STATE_EXIT,
    MESSAGE_STATE_POPPED_TO,
    MESSAGE_STATE_POP_ON,
    MESSAGE_OBJ_CALL_SCRIPT,
    MESSAGE_OBJ_ACTIVATE,
    MESSAGE_OBJ_DEACTIVATE,
    MESSAGE_OBJ_SET_TRAIT,
    MESSAGE_PLAY_SEQUENCE,
    MESSAGE_SEQUENCE_END,
    MESSAGE_SEQUENCE_INTERRUPT,
    MESSAGE_SEQUENCE_PLAY_SOUND,
    MESSAGE_SEQUENCE_FOOTFALL,
    MESSAGE_BUTTON_ACTION_DOWN,
    MESSAGE_WAYPOINTS_START,
    MESSAGE_WAYPOINTS_END,
    MESSAGE_TRIGGER_IN,
    MESSAGE_TRIGGER_OUT,
    MESSAGE_ATTACHMENT_ENABLE,
    MESSAGE_ATTACHMENT_DISABLE,
    // The constants and their texts both spell this word VISABILITY, so data has to use the same
    // spelling to reach 22 and 23.
    MESSAGE_VISABILITY_ON,
    MESSAGE_VISABILITY_OFF,
    MESSAGE_TERRAIN_LOCK_ENABLE,
    MESSAGE_TERRAIN_LOCK_DISABLE,
    MESSAGE_CAMERA_SWITCH,
    MESSAGE_IMPACT_EFFECT,
    // Right comes before left here, 28 and then 29, the reverse of the order in XGAMEPAD_CONTROL.
    MESSAGE_RUMBLE_RIGHT,
    MESSAGE_RUMBLE_LEFT,
    MESSAGE_NPC_ACTIVATE_DIALOG,
    MESSAGE_PLAYER_CONTROL_ENABLE,
    MESSAGE_PLAYER_CONTROL_DISABLE,
    MESSAGE_HUMANOID_COLLISION,
    // Drop, raise and switch are 34, 35 and 36 here, but ANIM_SEQ puts Switch first, at 19, before
    // Drop and Raise. No fixed offset turns one set into the other.
    MESSAGE_HUMANOID_DROP,
    MESSAGE_HUMANOID_RAISE,
    MESSAGE_HUMANOID_SWITCH,
    MESSAGE_HUMANOID_JUMP,
    MESSAGE_REACHED_DESTINATION,
    MESSAGE_INCOMING_AMMO,
    MESSAGE_OPPONENT_DIED,
    MESSAGE_WEAPON_SWITCH,
    MESSAGE_FIND_NEW_DESTINATION,
    MESSAGE_CHECK_OUT_AREA,
    MESSAGE_MOVE,
    MESSAGE_HOLOGRAM_DEPLOYED,
    MESSAGE_HOLOGRAM_EXPIRED,
    MESSAGE_HOLOGRAM_COLLISION,
    MESSAGE_ALL_OPPONENTS_DEAD,
    MESSAGE_TEAMMATE_DIED,
    MESSAGE_INCOMING_FIRE,
    MESSAGE_COMBAT_ZONE_ENTERED,
    MESSAGE_COMBAT_ZONE_EXITED,
    MESSAGE_FLIP_COMBAT_ZONE,
    MESSAGE_TRACK_DESTRUCTIBLE,
    MESSAGE_POST_HUD_EVENT,
};
template <>
struct TEnumNames<MESSAGE_ENUM> {
    static constexpr int first = 0;
    // Here the texts are the enumerators' own identifiers, so a renamed constant and its text part
    // ways unless both are changed. Mind the commas: C++ joins adjacent string literals, so a lost
    // comma would merge two names and move the later ones down by one value.
    static constexpr const char* names[] = {"MESSAGE_STATE_NONE", "MESSAGE_STATE_ENTER",
        "MESSAGE_STATE_UPDATE", "MESSAGE_STATE_EXIT", "MESSAGE_STATE_POPPED_TO",
        "MESSAGE_STATE_POP_ON", "MESSAGE_OBJ_CALL_SCRIPT", "MESSAGE_OBJ_ACTIVATE",
        "MESSAGE_OBJ_DEACTIVATE", "MESSAGE_OBJ_SET_TRAIT", "MESSAGE_PLAY_SEQUENCE",
        "MESSAGE_SEQUENCE_END", "MESSAGE_SEQUENCE_INTERRUPT", "MESSAGE_SEQUENCE_PLAY_SOUND",
        "MESSAGE_SEQUENCE_FOOTFALL", "MESSAGE_BUTTON_ACTION_DOWN", "MESSAGE_WAYPOINTS_START",
        "MESSAGE_WAYPOINTS_END", "MESSAGE_TRIGGER_IN", "MESSAGE_TRIGGER_OUT",
        "MESSAGE_ATTACHMENT_ENABLE", "MESSAGE_ATTACHMENT_DISABLE", "MESSAGE_VISABILITY_ON",
        "MESSAGE_VISABILITY_OFF", "MESSAGE_TERRAIN_LOCK_ENABLE", "MESSAGE_TERRAIN_LOCK_DISABLE",
        "MESSAGE_CAMERA_SWITCH", "MESSAGE_IMPACT_EFFECT", "MESSAGE_RUMBLE_RIGHT",
        "MESSAGE_RUMBLE_LEFT", "MESSAGE_NPC_ACTIVATE_DIALOG", "MESSAGE_PLAYER_CONTROL_ENABLE",
        "MESSAGE_PLAYER_CONTROL_DISABLE", "MESSAGE_HUMANOID_COLLISION", "MESSAGE_HUMANOID_DROP",
        "MESSAGE_HUMANOID_RAISE", "MESSAGE_HUMANOID_SWITCH", "MESSAGE_HUMANOID_JUMP",
        "MESSAGE_REACHED_DESTINATION", "MESSAGE_INCOMING_AMMO", "MESSAGE_OPPONENT_DIED",
        "MESSAGE_WEAPON_SWITCH", "MESSAGE_FIND_NEW_DESTINATION", "MESSAGE_CHECK_OUT_AREA",
        "MESSAGE_MOVE", "MESSAGE_HOLOGRAM_DEPLOYED", "MESSAGE_HOLOGRAM_EXPIRED",
        "MESSAGE_HOLOGRAM_COLLISION", "MESSAGE_ALL_OPPONENTS_DEAD", "MESSAGE_TEAMMATE_DIED",
        "MESSAGE_INCOMING_FIRE", "MESSAGE_COMBAT_ZONE_ENTERED", "MESSAGE_COMBAT_ZONE_EXITED",
        "MESSAGE_FLIP_COMBAT_ZONE", "MESSAGE_TRACK_DESTRUCTIBLE", "MESSAGE_POST_HUD_EVENT"};
};

// No value stands for mirroring both ways; 1 and 2 combined would give 3, which has no name.
enum MIRRORTYPE : int32_t {
    MIRRORTYPE_NONE,
    MIRRORTYPE_HORIZONTAL,
    MIRRORTYPE_VERTICAL,
};
template <>
struct TEnumNames<MIRRORTYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Horizontal", "Vertical"};
};

// The numbers run from back to front, so a larger one lies further forward.
enum MONSTER_POSITION : int32_t {
    MONSTER_POSITION_BACK,
    MONSTER_POSITION_MID,
    MONSTER_POSITION_FRONT,
};
template <>
struct TEnumNames<MONSTER_POSITION> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Back", "Mid", "Front"};
};

// The numbers are not channel masks: 0 is all three channels, 1 is red with green, and 3 is green
// with blue.
enum MULTIMAP_CHANNELS : int32_t {
    MULTIMAP_CHANNELS_RED_GREEN_BLUE,
    MULTIMAP_CHANNELS_RED_AND_GREEN,
    MULTIMAP_CHANNELS_RED_AND_BLUE,
    MULTIMAP_CHANNELS_GREEN_AND_BLUE,
};
template <>
struct TEnumNames<MULTIMAP_CHANNELS> {
    static constexpr int first = 0;
    // The first text has commas of its own and is a single name, so splitting it at commas would
    // lose value 0.
    static constexpr const char* names[] = {"Red, Green, Blue", "Red and Green", "Red and Blue",
        "Green and Blue"};
};

// Gravity has two values, 2 for constant and 3 for relative, so a test for gravity has to accept
// both.
enum PARTICLE_ATTRACTOR : int32_t {
    PARTICLE_ATTRACTOR_NONE,
    PARTICLE_ATTRACTOR_LINEAR,
    PARTICLE_ATTRACTOR_GRAVITY_CONSTANT,
    PARTICLE_ATTRACTOR_GRAVITY_RELATIVE,
};
template <>
struct TEnumNames<PARTICLE_ATTRACTOR> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Linear", "Gravity Constant", "Gravity Relative"};
};

// Zero is Global, so a cleared member already names a focus, and there is no value for the absence
// of one.
enum PARTICLE_ATTRACT_FOCUS : int32_t {
    PARTICLE_ATTRACT_FOCUS_GLOBAL,
    PARTICLE_ATTRACT_FOCUS_LOCAL,
    PARTICLE_ATTRACT_FOCUS_EFFECTOR,
};
template <>
struct TEnumNames<PARTICLE_ATTRACT_FOCUS> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Global", "Local", "Effector"};
};

// The physics bounce has two values, and the larger number is the narrower choice: 3 is Physics
// All and 4 is Physics Static.
enum PARTICLE_BOUNCE : int32_t {
    PARTICLE_BOUNCE_NONE,
    PARTICLE_BOUNCE_LOCAL,
    PARTICLE_BOUNCE_WORLD,
    PARTICLE_BOUNCE_PHYSICS_ALL,
    PARTICLE_BOUNCE_PHYSICS_STATIC,
};
template <>
struct TEnumNames<PARTICLE_BOUNCE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Local", "World", "Physics All",
        "Physics Static"};
};

// Flat is 0 and Billboard 1, so a cleared member is not a billboard.
enum PARTICLE_ORIENT : int32_t {
    PARTICLE_ORIENT_FLAT,
    PARTICLE_ORIENT_BILLBOARD,
    PARTICLE_ORIENT_KITE,
    PARTICLE_ORIENT_VELOCITY,
    PARTICLE_ORIENT_FAN,
    PARTICLE_ORIENT_CYLINDER,
};
template <>
struct TEnumNames<PARTICLE_ORIENT> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Flat", "Billboard", "Kite", "Velocity", "Fan",
        "Cylinder"};
};

// Powerup at 4 and Skill at 5 name whole kinds. POWERUP_TYPE and SKILL_TYPE list particular ones
// with numbers of their own, so a value from those lists is not a pickup type.
enum PICKUP_TYPE : int32_t {
    PICKUP_TYPE_HEALTH,
    PICKUP_TYPE_ENERGY,
    PICKUP_TYPE_HOLOGRAM,
    PICKUP_TYPE_ARMOR,
    PICKUP_TYPE_POWERUP,
    PICKUP_TYPE_SKILL,
    PICKUP_TYPE_SCORE,
    PICKUP_TYPE_TIME,
};
template <>
struct TEnumNames<PICKUP_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Health", "Energy", "Hologram", "Armor", "Powerup",
        "Skill", "Score", "Time"};
};

// Zero is Damage, so it cannot mean that there is no powerup.
enum POWERUP_TYPE : int32_t {
    POWERUP_TYPE_DAMAGE,
    POWERUP_TYPE_FIRE_RATE,
    POWERUP_TYPE_REGENERATION,
    POWERUP_TYPE_REPLENISHMENT,
    POWERUP_TYPE_WINGS,
    POWERUP_TYPE_SCORE_MULTIPLIER,
};
template <>
struct TEnumNames<POWERUP_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Damage", "Fire Rate", "Regeneration", "Replenishment",
        "Wings", "Score Multiplier"};
};

// A nonzero test and a comparison with PUZZLE_MECHANIC_STANDARD agree only as long as there is no
// third value.
enum PUZZLE_MECHANIC : int32_t {
    PUZZLE_MECHANIC_NONE,
    PUZZLE_MECHANIC_STANDARD,
};
template <>
struct TEnumNames<PUZZLE_MECHANIC> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Standard"};
};

// The numbers match PUZZLE_MECHANIC, but 1 is Trivia here and Standard there.
enum PUZZLE_TYPE : int32_t {
    PUZZLE_TYPE_NONE,
    PUZZLE_TYPE_TRIVIA,
};
template <>
struct TEnumNames<PUZZLE_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Trivia"};
};

// None takes 0, so the real categories run from 1 to 22 and an array indexed by category needs 23
// entries.
enum SCORE_CATEGORY : int32_t {
    SCORE_CATEGORY_NONE,
    SCORE_CATEGORY_STAR_BONUS,
    SCORE_CATEGORY_TIME,
    SCORE_CATEGORY_ACCURACY,
    // Scab Percentage is 4 and Scab Plant 6, with Enemy between them, so no range picks out the
    // two scab categories.
    SCORE_CATEGORY_SCAB_PERCENTAGE,
    SCORE_CATEGORY_ENEMY,
    SCORE_CATEGORY_SCAB_PLANT,
    SCORE_CATEGORY_ORB_ESSENCE,
    SCORE_CATEGORY_SCORE_GLOBE,
    SCORE_CATEGORY_PICKUPS,
    SCORE_CATEGORY_BREAKABLE,
    SCORE_CATEGORY_SECRET,
    SCORE_CATEGORY_IN_FLIGHT_AMMO,
    SCORE_CATEGORY_HOLOGRAM_PANEL,
    SCORE_CATEGORY_WING_FLAP,
    SCORE_CATEGORY_AERIAL_COMBO,
    SCORE_CATEGORY_JUMP_KILL,
    SCORE_CATEGORY_SPEED_KILL,
    SCORE_CATEGORY_MULTI_KILL,
    SCORE_CATEGORY_PERFECT_CHAIN,
    // The three completion categories close the list at 20 to 22. One added behind them extends
    // that run only if it is a completion too.
    SCORE_CATEGORY_TERRAFORM_COMPLETE,
    SCORE_CATEGORY_ESSENCE_COMPLETE,
    SCORE_CATEGORY_ORB_BRAINS_COMPLETE,
};
template <>
struct TEnumNames<SCORE_CATEGORY> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Star Bonus", "Time", "Accuracy",
        "Scab Percentage", "Enemy", "Scab Plant", "Orb Essence", "Score Globe", "Pickups",
        "Breakable", "Secret", "In-Flight Ammo", "Hologram Panel", "Wing Flap", "Aerial Combo",
        "Jump Kill", "Speed Kill", "Multi Kill", "Perfect Chain", "Terraform Complete",
        "Essence Complete", "Orb Brains Complete"};
};

// There is no None, and 0 is Bullet. Health is 8 here but 0 in PICKUP_TYPE.
enum SKILL_TYPE : int32_t {
    SKILL_TYPE_BULLET,
    SKILL_TYPE_SHOTGUN,
    SKILL_TYPE_SNIPER_RAIL,
    SKILL_TYPE_ROCKET,
    SKILL_TYPE_POISON,
    SKILL_TYPE_NAPALM,
    SKILL_TYPE_SHOCKER,
    SKILL_TYPE_SWARMER,
    SKILL_TYPE_HEALTH,
    SKILL_TYPE_ENERGY_WELL,
    SKILL_TYPE_BARKSKIN,
    SKILL_TYPE_ABSORPTION,
};
template <>
struct TEnumNames<SKILL_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Bullet", "Shotgun", "Sniper Rail", "Rocket", "Poison",
        "Napalm", "Shocker", "Swarmer", "Health", "Energy Well", "Barkskin", "Absorption"};
};

enum SLIDE_OPTION : int32_t {
    SLIDE_OPTION_ABSOLUTE,
    SLIDE_OPTION_FROM_CURRENT_END_RELATIVE,
    SLIDE_OPTION_TO_CURRENT_START_RELATIVE,
};
template <>
struct TEnumNames<SLIDE_OPTION> {
    static constexpr int first = 0;
    // The part in parentheses belongs to the name, so "From Current" alone is not the text of
    // value 1.
    static constexpr const char* names[] = {"Absolute", "From Current (End Relative)",
        "To Current (Start Relative)"};
};

// Zero is From Hit Location, so a placement at the object or a bone has to be set explicitly, as 1
// or 2.
enum SPAWN_PLACEMENT : int32_t {
    SPAWN_PLACEMENT_FROM_HIT_LOCATION,
    SPAWN_PLACEMENT_FROM_OBJECT,
    SPAWN_PLACEMENT_FROM_BONE,
};
template <>
struct TEnumNames<SPAWN_PLACEMENT> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"From Hit Location", "From Object", "From Bone"};
};

// Off is 1 and not 0, which is No Map. A nonzero test would therefore count Off together with the
// two values that name a specular source.
enum SPECULAR_TYPE : int32_t {
    SPECULAR_TYPE_NO_MAP,
    SPECULAR_TYPE_OFF,
    SPECULAR_TYPE_IN_NORMALMAP_ALPHA,
    SPECULAR_TYPE_USE_SPECULAR_MAP,
};
template <>
struct TEnumNames<SPECULAR_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"No Map", "Off", "In NormalMap Alpha",
        "Use Specular Map"};
};

enum TRACKING_GROUP : int32_t {
    TRACKING_GROUP_GENERIC,
    TRACKING_GROUP_LURKER,
    TRACKING_GROUP_CRAZY,
    // The cultist groups are contiguous, from 3 to 9, so a range test can pick them out. A cultist
    // group appended at the end of the list would fall outside that range.
    TRACKING_GROUP_CULTIST_INFILTRATOR,
    TRACKING_GROUP_CULTIST_ELITE,
    TRACKING_GROUP_CULTIST_HAMMER,
    TRACKING_GROUP_CULTIST_MARAUDER,
    TRACKING_GROUP_CULTIST_CANNONEER,
    TRACKING_GROUP_CULTIST_ROCKET,
    TRACKING_GROUP_CULTIST_WHEELCHAIR,
    TRACKING_GROUP_TURRET,
    TRACKING_GROUP_LANDMINE,
    TRACKING_GROUP_SPIDROK,
    TRACKING_GROUP_MATRIARCH,
    TRACKING_GROUP_DAZEVAD_BOMBER,
    TRACKING_GROUP_AMPLIFIER_BULB,
    TRACKING_GROUP_AMPLIFIER_POD,
    TRACKING_GROUP_STONE_SABOT,
    TRACKING_GROUP_SCAB_PLANT,
    TRACKING_GROUP_PICKUPS,
    TRACKING_GROUP_GOALS,
    TRACKING_GROUP_SECRETS,
};
template <>
struct TEnumNames<TRACKING_GROUP> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Generic", "Lurker", "Crazy", "Cultist Infiltrator",
        "Cultist Elite", "Cultist Hammer", "Cultist Marauder", "Cultist Cannoneer",
        "Cultist Rocket", "Cultist Wheelchair", "Turret", "Landmine", "Spidrok", "Matriarch",
        "Dazevad Bomber", "Amplifier Bulb", "Amplifier Pod", "Stone Sabot", "Scab Plant",
        "Pickups", "Goals", "Secrets"};
};

// The values choose a role and are not colours themselves: 2 means Selected, whatever colour that
// role is drawn in.
enum UI_COLORS : int32_t {
    UI_COLORS_NONE,
    UI_COLORS_MENU_ITEM,
    UI_COLORS_SELECTED,
    UI_COLORS_TITLE,
};
template <>
struct TEnumNames<UI_COLORS> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Menu Item", "Selected", "Title"};
};

// Zero is Add Value, so a percentage upgrade has to be chosen explicitly.
enum UPGRADE_METHOD : int32_t {
    UPGRADE_METHOD_ADD_VALUE,
    UPGRADE_METHOD_ADD_PERCENTAGE,
};
template <>
struct TEnumNames<UPGRADE_METHOD> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Add Value", "Add Percentage"};
};

// Like HORIZ_ALIGN, this has two sides and no middle, and 0 is a real choice.
enum VERT_ALIGN : int32_t {
    VERT_ALIGN_TOP,
    VERT_ALIGN_BOTTOM,
};
template <>
struct TEnumNames<VERT_ALIGN> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Top", "Bottom"};
};

// Never is 0, so a nonzero test accepts both Automatic and Triggered; telling them apart needs a
// comparison.
enum WAYPOINT_BEHAVIOR_TYPE : int32_t {
    WAYPOINT_BEHAVIOR_TYPE_NEVER,
    WAYPOINT_BEHAVIOR_TYPE_AUTOMATIC,
    WAYPOINT_BEHAVIOR_TYPE_TRIGGERED,
};
template <>
struct TEnumNames<WAYPOINT_BEHAVIOR_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Never", "Automatic", "Triggered"};
};

// The numbers 1 and 2 mean Sequential and Random here, but Automatic and Triggered in
// WAYPOINT_BEHAVIOR_TYPE.
enum WAYPOINT_FOLLOW_TYPE : int32_t {
    WAYPOINT_FOLLOW_TYPE_NONE,
    WAYPOINT_FOLLOW_TYPE_SEQUENTIAL,
    WAYPOINT_FOLLOW_TYPE_RANDOM,
};
template <>
struct TEnumNames<WAYPOINT_FOLLOW_TYPE> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "Sequential", "Random"};
};

// XCollidable names this type as its member XCollidable::EShapeType.
enum EShapeType : int32_t {
    // Zero means that there is no shape, so the real shapes start at 1. Sphere is 2 here but 0 in
    // ATTACH_TRIGGER.
    SHAPE_TYPE_NO_SHAPE,
    SHAPE_TYPE_BOX,
    SHAPE_TYPE_SPHERE,
    SHAPE_TYPE_CAPSULE,
    SHAPE_TYPE_TRIANGLE_MESH,
    SHAPE_TYPE_HEIGHT_FIELD,
    SHAPE_TYPE_COMPOUND_SHAPE,
    SHAPE_TYPE_CONVEX_MESH,
};
template <>
struct TEnumNames<EShapeType> {
    static constexpr int first = 0;
    // The parentheses around Compound Shape are part of the text of value 6.
    static constexpr const char* names[] = {"No Shape", "Box", "Sphere", "Capsule",
        "Triangle Mesh", "Height Field", "(Compound Shape)", "Convex Mesh"};
};

// These are consecutive numbers, not XInput's button bits: A is 1 here and 0x1000 in XInput. A
// value has to be translated before it is tested against a button mask.
enum XGAMEPAD_CONTROL : int32_t {
    XGAMEPAD_CONTROL_NONE,
    XGAMEPAD_CONTROL_A,
    XGAMEPAD_CONTROL_B,
    XGAMEPAD_CONTROL_X,
    XGAMEPAD_CONTROL_Y,
    // XInput reports the triggers as analogue bytes and not as buttons, so 5 and 6 have no bit in
    // its button mask.
    XGAMEPAD_CONTROL_LEFT_TRIGGER,
    XGAMEPAD_CONTROL_RIGHT_TRIGGER,
    XGAMEPAD_CONTROL_DPAD_UP,
    XGAMEPAD_CONTROL_DPAD_DOWN,
    XGAMEPAD_CONTROL_DPAD_LEFT,
    XGAMEPAD_CONTROL_DPAD_RIGHT,
    XGAMEPAD_CONTROL_START,
    XGAMEPAD_CONTROL_BACK,
    XGAMEPAD_CONTROL_LEFT_THUMB,
    XGAMEPAD_CONTROL_RIGHT_THUMB,
    XGAMEPAD_CONTROL_LEFT_SHOULDER,
    XGAMEPAD_CONTROL_RIGHT_SHOULDER,
    XGAMEPAD_CONTROL_BIG_BUTTON,
};
template <>
struct TEnumNames<XGAMEPAD_CONTROL> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"None", "A", "B", "X", "Y", "Left Trigger",
        "Right Trigger", "DPad Up", "DPad Down", "DPad Left", "DPad Right", "Start", "Back",
        "Left Thumb", "Right Thumb", "Left Shoulder", "Right Shoulder", "Big Button"};
};

// Custom takes 0, so the level's number and its value agree: Level 1 is 1. In AI_LEVEL the same
// text stands for 0, so a cast between the two is off by one.
enum XP_GROUP : int32_t {
    XP_GROUP_CUSTOM,
    XP_GROUP_LEVEL_1,
    XP_GROUP_LEVEL_2,
    XP_GROUP_LEVEL_3,
    XP_GROUP_LEVEL_4,
};
template <>
struct TEnumNames<XP_GROUP> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"Custom", "Level 1", "Level 2", "Level 3", "Level 4"};
};
// Filters of the ammunition kinds: 0 accepts a kind, any other value rejects it. No names.
enum AMMO_FILTER : int32_t {
    // The fixed int32_t type lets a member hold any 32-bit number, even one without an enumerator,
    // so the rejecting values need no constants.
    AMMO_FILTER_ACCEPT = 0,
};

// Font slots 0 to 11 of the scene. Their names are the scene's current font names
// (XFontNameTraitAttrib), so the enumeration has no fixed table.
enum FONTTYPE : int32_t {
};

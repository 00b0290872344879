effect Small;
struct L { float3 p; float w[2]; };
L lights[2];
int i : COUNT = 2 < string Name = "count"; >;
technique T { pass P { ZEnable = true; program glsl330 vertex <<GLSL
void main() {}
GLSL
} }

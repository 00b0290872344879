// Movie frames: the luma, red and blue chroma planes (and the alpha plane of a movie that has
// one) turned into colour by the conversion rows, each applied to (Y, cR, cB, 1). P0 draws the
// colour opaque, P1 multiplies the alpha plane's sample by the fourth row's alpha.
effect Movie;

texture pTextureY : MOVIE_Y;
texture pTextureCr : MOVIE_CR;
texture pTextureCb : MOVIE_CB;
texture pTextureAlpha : MOVIE_ALPHA;
float4 pRowRed : MOVIE_ROW0;
float4 pRowGreen : MOVIE_ROW1;
float4 pRowBlue : MOVIE_ROW2;
float4 pAlpha : MOVIE_ROW3 = {1, 0, 0, 1};

technique Movie {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D pTextureY;
uniform sampler2D pTextureCr;
uniform sampler2D pTextureCb;
uniform vec4 pRowRed;
uniform vec4 pRowGreen;
uniform vec4 pRowBlue;
uniform vec4 pAlpha;
void main()
{
    vec4 ycc = vec4(texture(pTextureY, vUv).r, texture(pTextureCr, vUv).r, texture(pTextureCb, vUv).r, 1.0);
    gfx_Colour = vec4(clamp(vec3(dot(pRowRed, ycc), dot(pRowGreen, ycc), dot(pRowBlue, ycc)), 0.0, 1.0), pAlpha.w);
}
END
    }
    pass P1 {
        ZEnable = false;
        CullMode = None;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D pTextureY;
uniform sampler2D pTextureCr;
uniform sampler2D pTextureCb;
uniform sampler2D pTextureAlpha;
uniform vec4 pRowRed;
uniform vec4 pRowGreen;
uniform vec4 pRowBlue;
uniform vec4 pAlpha;
void main()
{
    vec4 ycc = vec4(texture(pTextureY, vUv).r, texture(pTextureCr, vUv).r, texture(pTextureCb, vUv).r, 1.0);
    vec3 rgb = clamp(vec3(dot(pRowRed, ycc), dot(pRowGreen, ycc), dot(pRowBlue, ycc)), 0.0, 1.0);
    gfx_Colour = vec4(rgb, texture(pTextureAlpha, vUv).r * pAlpha.w);
}
END
    }
}

// Outline where the Sobel gradient of the texture is strong.
uniform sampler2D base_texture;
uniform float alphaThreshold;
uniform vec3 outlineColor;
uniform float fWidth;
uniform float fHeight;
varying vec2 p_textureCoord;
varying vec4 p_color;

vec4 texel(float x, float y) {
    return texture2D(base_texture, vec2((x + 0.5) / fWidth, (y + 0.5) / fHeight));
}

void main() {
    float x = p_textureCoord.x * fWidth;
    float y = p_textureCoord.y * fHeight;
    vec4 g = vec4(0.0);
    if (x >= 1.0 && x <= fWidth - 1.0 && y >= 1.0 && y <= fHeight - 1.0) {
        vec4 gx = (texel(x + 1.0, y - 1.0) + 2.0 * texel(x + 1.0, y) + texel(x + 1.0, y + 1.0)) -
                  (texel(x - 1.0, y - 1.0) + 2.0 * texel(x - 1.0, y) + texel(x - 1.0, y + 1.0));
        vec4 gy = (texel(x - 1.0, y + 1.0) + 2.0 * texel(x, y + 1.0) + texel(x + 1.0, y + 1.0)) -
                  (texel(x - 1.0, y - 1.0) + 2.0 * texel(x, y - 1.0) + texel(x + 1.0, y - 1.0));
        g = sqrt(gx * gx + gy * gy);
    }
    float mean = (g.r + g.g + g.b + g.a) * 0.25;
    if (mean > alphaThreshold || g.a > alphaThreshold) {
        gl_FragColor = vec4(outlineColor, 1.0);
    } else {
        gl_FragColor = texture2D(base_texture, p_textureCoord);
    }
}

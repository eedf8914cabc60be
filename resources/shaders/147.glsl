// Vertical five-tap blur of a 512-texel-high source.
uniform sampler2D blur_texture;
varying vec2 p_texCoord;

void main() {
    float d = 1.0 / 512.0;
    vec4 sum = texture2D(blur_texture, p_texCoord + vec2(0.0, -2.5 * d));
    sum += texture2D(blur_texture, p_texCoord + vec2(0.0, -1.5 * d));
    sum += texture2D(blur_texture, p_texCoord);
    sum += texture2D(blur_texture, p_texCoord + vec2(0.0, 1.5 * d));
    sum += texture2D(blur_texture, p_texCoord + vec2(0.0, 2.5 * d));
    gl_FragColor = sum * 0.2;
}

// Horizontal five-tap blur of a 512-texel-wide source.
uniform sampler2D blur_texture;
varying vec2 p_texCoord;

void main() {
    float d = 1.0 / 512.0;
    vec4 sum = texture2D(blur_texture, p_texCoord + vec2(-2.5 * d, 0.0));
    sum += texture2D(blur_texture, p_texCoord + vec2(-1.5 * d, 0.0));
    sum += texture2D(blur_texture, p_texCoord);
    sum += texture2D(blur_texture, p_texCoord + vec2(1.5 * d, 0.0));
    sum += texture2D(blur_texture, p_texCoord + vec2(2.5 * d, 0.0));
    gl_FragColor = sum * 0.2;
}

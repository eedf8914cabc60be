// Distortion driven by the texture's own brightness.
uniform sampler2D base_texture;
uniform float base_time;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec2 uv = p_textureCoord;
    vec4 t = texture2D(base_texture, uv);
    float s = t.r + t.g + t.b;
    vec2 warped = vec2(sin(2.0 * (uv.x - 0.5) * s + base_time) * 0.03 + uv.x,
                       cos(2.0 * (uv.y - 0.5) * s + base_time) * 0.03 + uv.y);
    gl_FragColor = texture2D(base_texture, warped) * p_color;
}

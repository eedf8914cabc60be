// Luminance of the texture tinted by the ambient colour.
uniform sampler2D base_texture;
uniform float p_alpha;
uniform vec3 p_ambient_color;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec4 c = texture2D(base_texture, p_textureCoord) * p_alpha;
    c.rgb = dot(c.rgb, vec3(0.22, 0.707, 0.071)) * p_ambient_color;
    gl_FragColor = c;
}
